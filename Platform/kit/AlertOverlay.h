#pragma once
// Alerts shown inside the frame: a box in the middle of the frame with the
// title, the message (wrapped at word boundaries, a path longer than a line
// after one of its '/') and an "OK" button, made
// the frame's modal view so that it takes every event while shown. A press
// on "OK", Return, Enter, Escape or Space closes it; alerts that arrive
// while one shows wait their turn. An open pop-up menu closes first.

#include "Platform/kit/ModalOverlay.h"

#include <deque>
#include <string>
#include <vector>

class CFrame;

class AlertOverlay : public ModalOverlay {
public:
    static constexpr CCoord kBoxWidth = 320;
    static constexpr CCoord kLineHeight = 16;
    static constexpr CCoord kButtonWidth = 60;
    static constexpr CCoord kButtonHeight = 20;

    explicit AlertOverlay(const CRect& frameSize) : ModalOverlay(frameSize) {}

    void add(const std::string& title, const std::string& message);
    // Alerts waiting, the one shown included.
    size_t pending() const { return alerts.size(); }
    const std::string& currentTitle() const { return alerts.front().title; }
    const std::string& currentMessage() const { return alerts.front().message; }
    // The message of the shown alert in lines that fit the box.
    std::vector<std::string> currentLines() const;
    CRect boxRect() const;
    CRect buttonRect() const;
    // Closes the shown alert: the next one shows, or the overlay goes.
    void acknowledge();

    void draw(CDrawContext* context) override;
    CMouseEventResult onMouseDown(CPoint& where, int32_t buttons) override;
    int32_t onKeyDown(VstKeyCode& key) override;

private:
    struct Shown {
        std::string title;
        std::string message;
    };
    std::deque<Shown> alerts;
};

// Shows an alert in frame over everything else (after the alerts already
// waiting there).
void showAlertInFrame(CFrame* frame, const std::string& title, const std::string& message);
