/*
 * Draws queued alerts one at a time as a centred box over a shaded frame, wrapping the front
 * alert's message into lines by character count. The box height follows the number of lines, and
 * the OK button sits in the box's lower-right corner, so hit tests and drawing recompute both from
 * the current message. acknowledge drops the front alert and, once none remain, clears the frame's
 * modal view if it is still this overlay.
 */
#include "Platform/kit/AlertOverlay.h"

#include "Platform/kit/CDrawContext.h"
#include "Platform/kit/CFrame.h"
#include "Platform/kit/MenuOverlay.h"

namespace {

// Black at partial alpha, darkening the frame behind the box.
constexpr CColor kShade{0, 0, 0, 120};
constexpr CCoord kPadding = 10;

}  // namespace

void AlertOverlay::add(const std::string& title, const std::string& message)
{
    alerts.push_back({title, message});
    invalid();
}

std::vector<std::string> AlertOverlay::currentLines() const
{
    std::vector<std::string> lines;
    if (alerts.empty()) return lines;
    // Characters a line holds, measured by the width of "x": if "x" is 6 wide, (320 - 2 * 10) / 6
    // gives 50.
    const size_t perLine = size_t((kBoxWidth - 2 * kPadding) / textWidth("x"));
    std::string line;
    const std::string& text = alerts.front().message;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find_first_of(" \n", at);
        if (end == std::string::npos) end = text.size();
        std::string word = text.substr(at, end - at);
        // A word longer than a line is cut, after a '/' where one falls in
        // the line: a path breaks between the names of its folders.
        while (word.size() > perLine) {
            if (!line.empty()) lines.push_back(line), line.clear();
            // Cuts after the last '/' among the first perLine characters: with perLine 10,
            // "/usr/local/share/x" yields "/usr/", "local/" and then "share/x". A slash at 0 would
            // give a one-character line, so the cut then falls at perLine.
            const size_t slash = word.rfind('/', perLine - 1);
            const size_t cut = slash != std::string::npos && slash > 0 ? slash + 1 : perLine;
            lines.push_back(word.substr(0, cut));
            word.erase(0, cut);
        }
        // A word joins the current line only if it fits after a separating space; otherwise the
        // line is ended first.
        if (!line.empty() && line.size() + 1 + word.size() > perLine) lines.push_back(line), line.clear();
        if (!word.empty()) line += (line.empty() ? "" : " ") + word;
        // A newline ends the line even when it is empty, so blank lines in the message stay.
        if (end < text.size() && text[end] == '\n') lines.push_back(line), line.clear();
        // Steps over the space or newline; past the end of the text the loop stops.
        at = end + 1;
    }
    if (!line.empty()) lines.push_back(line);
    return lines;
}

CRect AlertOverlay::boxRect() const
{
    // Three paddings (above the title, between the text and the button, below the button), one
    // line for the title plus one per message line, and the button.
    const CCoord height = kPadding * 3 + kLineHeight * CCoord(1 + currentLines().size()) + kButtonHeight;
    const CCoord left = size.left + (size.width() - kBoxWidth) / 2, top = size.top + (size.height() - height) / 2;
    return CRect(left, top, left + kBoxWidth, top + height);
}

CRect AlertOverlay::buttonRect() const
{
    const CRect box = boxRect();
    return CRect(box.right - kPadding - kButtonWidth, box.bottom - kPadding - kButtonHeight, box.right - kPadding,
                 box.bottom - kPadding);
}

void AlertOverlay::acknowledge()
{
    if (!alerts.empty()) alerts.pop_front();
    invalid();
    // More alerts keep the overlay shown, and a frame whose modal view is another view is left as
    // it is.
    if (!alerts.empty() || !frame || frame->getModalView() != this) return;
    CFrame* owner = frame;
    keepAliveWhile([owner] {
        owner->setModalView(nullptr);
        owner->invalid();
    });
}

CMouseEventResult AlertOverlay::onMouseDown(CPoint& where, int32_t)
{
    if (!alerts.empty() && buttonRect().pointInside(where)) acknowledge();
    // Every press is taken, on the button or not, so nothing under the overlay sees it.
    return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
}

int32_t AlertOverlay::onKeyDown(VstKeyCode& key)
{
    if (key.virt == VKEY_RETURN || key.virt == VKEY_ENTER || key.virt == VKEY_ESCAPE || key.virt == VKEY_SPACE)
        acknowledge();
    // Returns 1 for every key, so no key reaches other views while an alert shows.
    return 1;
}

void AlertOverlay::draw(CDrawContext* context)
{
    setDirty(false);
    if (alerts.empty()) return;
    context->setFillColor(kShade);
    context->fillRect(size);
    const CRect box = boxRect();
    context->setFillColor(kPanelColour);
    context->fillRect(box);
    context->setFrameColor(kBorderColour);
    context->setLineWidth(1);
    context->drawRect(box);
    context->setFontColor(kTextColour);
    CRect line(box.left + kPadding, box.top + kPadding, box.right - kPadding, box.top + kPadding + kLineHeight);
    context->drawString(currentTitle(), line, kLeftText);
    for (const std::string& text : currentLines()) {
        line.offset(0, kLineHeight);
        context->drawString(text, line, kLeftText);
    }
    const CRect button = buttonRect();
    context->setFillColor(kPanelColour);
    context->fillRect(button);
    context->drawRect(button);
    context->drawString("OK", button, kCenterText);
}

void showAlertInFrame(CFrame* frame, const std::string& title, const std::string& message)
{
    if (!frame) return;
    // An overlay already shown queues the new alert instead of a second overlay being made.
    if (auto* shown = dynamic_cast<AlertOverlay*>(frame->getModalView())) return shown->add(title, message);
    // An open pop-up menu is dismissed before the alert replaces it as the modal view.
    if (auto* menu = dynamic_cast<MenuOverlay*>(frame->getModalView())) menu->getMenu()->dismiss();
    auto* overlay = new AlertOverlay(frame->getViewSize());
    overlay->add(title, message);
    frame->setModalView(overlay);  // the frame holds the overlay from here
    frame->invalid();
}
