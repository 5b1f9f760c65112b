/*
 * Describes each table's columns as ColumnSpec lists and adds them to a table container. columnsOf
 * picks the list for a TableBox, with some lists built by helpers. addColumns maps each spec's
 * type code to one container call. The codes are 0 row number, 2 text, 3 name, 5 selector, 6
 * on/off and 8 menu; any other code, 4 here, gives a text value column.
 */
#include "master/editor/TableColumns.h"

#include "Libraries/UI/Widgets/Base/TextLabelSlot.h"
#include "Libraries/UI/Widgets/Tables/nTableContainer.h"

namespace rareri {

namespace {

constexpr uint32_t kA = textColour(139, 175, 198);  // editable values
constexpr uint32_t kB = textColour(76, 160, 223);   // values being edited
constexpr uint32_t kG = textColour(128, 128, 128);  // read-only

constexpr int32_t kScaleHeading = 2;
constexpr int32_t kMorphScaleHeading = 3;
constexpr int32_t kValueDisplayHeading = 782;
constexpr int32_t kSortStep = 583, kSortKey = 584, kSortTuning = 585;

// colour2 and headingTag default to 0 and -1. Fields not set here, such as tagPlusRow,
// headingActive and text, keep ColumnSpec's own defaults.
ColumnSpec column(const char* title, int type, int64_t tag, float x, float width, bool readOnly, int alignment,
                  uint32_t colour, uint32_t colour2 = 0, int32_t headingTag = -1)
{
    ColumnSpec c;
    c.title = title;
    c.type = type;
    c.tag = tag;
    c.x = x;
    c.width = width;
    c.readOnly = readOnly;
    c.alignment = alignment;
    c.colour = colour;
    c.colour2 = colour2;
    c.headingTag = headingTag;
    return c;
}

std::vector<ColumnSpec> withoutTagPlusRow(std::vector<ColumnSpec> columns)
{
    // Used for tables whose engine texts use one tag per column, so no column adds the row number
    // to its tag.
    for (ColumnSpec& c : columns) c.tagPlusRow = false;
    return columns;
}

std::vector<ColumnSpec> tuningTableColumns(const std::string& unitName)
{
    // RATIO and the unit column share kSortTuning as their heading tag. The unit column is titled
    // with the caller's unit name.
    std::vector<ColumnSpec> columns{
        column("STEP", 0, -1, 0, 80, true, 1, kG, 0, kSortStep),
        column("KEY", 4, 14000, 112, 88, true, 1, kG, kB, kSortKey),
        column("RATIO", 4, 2000, 200, 176, false, 1, kA, kB, kSortTuning),
        column(unitName.c_str(), 4, 5000, 376, 176, false, 1, kA, kB, kSortTuning),
        column("FREQ", 4, 8000, 552, 176, false, 1, kA, kB),
        column("INTERVAL", 4, 11000, 728, 176, false, 1, kA, kB, kValueDisplayHeading),
        column("MACRO ADJ", 4, 582, 904, 0, true, 1, kG, kG, kValueDisplayHeading),
    };
    // The step, key, tuning and frequency headings sort and start active.
    for (size_t i = 0; i < 5; ++i) columns[i].headingActive = true;
    return columns;
}

std::vector<ColumnSpec> macroListColumns()
{
    // TYPE and MIDI only show: the rows make them let presses through to the
    // list (a read-only cell would be disabled, grey and without its
    // MIDI-learn look). Only VALUE's tag counts rows (the macros'
    // parameters); TYPE, OP and MIDI keep one tag each, as 631 + row would
    // run into the next ones.
    std::vector<ColumnSpec> columns{
        column("#", 0, -1, 0, 32, true, 1, kG),
        column("TYPE", 4, 631, 32, 96, false, 1, kA, kB),
        column("VALUE", 4, 8, 128, 192, false, 1, kA, kB),
        column("MIDI", 4, 633, 320, 80, false, 1, kA, kB),
        column("OP", 5, 632, 400, 48, false, 1, kA),
    };
    // Positions 1, 3 and 4 are TYPE, MIDI and OP, so this loop must follow any reordering of the
    // list above.
    for (size_t c : {1, 3, 4}) columns[c].tagPlusRow = false;
    return columns;
}

std::vector<ColumnSpec> exportLocationColumns()
{
    std::vector<ColumnSpec> columns{
        column("LOCATION", 3, 80000, 0, 232, false, 0, kA),
        column("FORMAT", 8, 80100, 232, 64, false, 1, kA),
        column("REMOVE", 2, -1, 296, 64, true, 1, kA),
    };
    // The FORMAT menu column takes its items from text, and REMOVE shows its text; addColumns
    // passes both on.
    columns[1].text = "TUN\\nSCL\\nSCL+KBM";
    columns[2].text = "X";
    return columns;
}

}  // namespace

std::vector<ColumnSpec> columnsOf(TableBox table, const std::string& unitName)
{
    switch (table) {
        case TableBox::scaleList:
            return {
                column("#", 0, -1, 0, 64, true, 1, kG, 0, kScaleHeading),
                column("TYPE", 4, 1500, 48, 72, true, 1, kA, kB),
                column("NAME", 3, 1000, 128, 240, false, 0, kA),
                column("STEPS", 2, -1, 368, 72, true, 1, kG),
                column("MORPH", 2, -1, 440, 0, true, 1, kA, 0, kMorphScaleHeading),
            };
        case TableBox::macroList: return macroListColumns();
        // One tag per column: the engine's texts name the row being built.
        case TableBox::macroStepList:
            return withoutTagPlusRow({
                column("STEPS", 4, 650, 16, 288, true, 0, kA, kA),
                column("RANGE", 4, 651, 304, 152, false, 1, kA, kB, kValueDisplayHeading),
            });
        case TableBox::macroDiscreteList:
            return withoutTagPlusRow({
                column("STEP", 4, 653, 16, 288, true, 0, kA, kA),
                column("VALUE", 4, 654, 304, 152, false, 1, kA, kB, kValueDisplayHeading),
            });
        case TableBox::macroPrimeTable:
            return withoutTagPlusRow({
                column("", 6, 704, 0, 32, false, 1, kA),
                column("PRIME", 3, 705, 48, 60, true, 1, kG),
                column("MIN", 4, 706, 108, 48, false, 1, kA, kB),
                column("MAX", 4, 707, 156, 48, false, 1, kA, kB),
            });
        case TableBox::setupPrimeTable:
            return withoutTagPlusRow({
                column("ENABLE", 6, 711, 0, 80, false, 1, kA),
                column("PRIME", 3, 712, 80, 152, true, 1, kG),
                column("MIN", 4, 713, 232, 64, false, 1, kA, kB),
                column("MAX", 4, 714, 296, 64, false, 1, kA, kB),
            });
        case TableBox::tuningTable: return tuningTableColumns(unitName);
        // Every generator column is read-only and grey, as the analyser fills them.
        case TableBox::generatorList:
            return {
                column("#", 0, -1, 0, 64, true, 1, kG),
                column("VALUE", 3, 17000, 64, 240, true, 1, kG, 0, kValueDisplayHeading),
                column("MAX PRIME", 3, 20000, 296, 72, true, 1, kG),
                column("SPAN", 3, 23000, 368, 72, true, 1, kG),
            };
        case TableBox::exportLocations: return exportLocationColumns();
        // count names no table, and like any value not handled it gives no columns.
        case TableBox::count: break;
    }
    return {};
}

void addColumns(nTableContainer& container, const std::vector<ColumnSpec>& columns)
{
    for (const ColumnSpec& c : columns) {
        // The count is read before each add, so a column's index is its position in the container,
        // including any columns already there.
        const int i = container.getColumnCount();
        const char* title = c.title.c_str();
        const bool active = c.headingActive;
        switch (c.type) {
            case 0:
                container.addRowNumberColumn(title, i, active, c.headingTag, c.colour, c.alignment, 0, c.x, c.width);
                break;
            case 2:
                container.addTextColumn(title, i, active, c.headingTag, c.colour, c.alignment, c.text, c.tagPlusRow,
                                        c.x, c.width);
                break;
            case 3:
                container.addNameColumn(title, i, c.tag, c.readOnly, active, c.headingTag, c.colour, c.x, c.width,
                                        c.alignment, c.tagPlusRow);
                break;
            case 5:
                container.addSelectorColumn(title, i, c.tag, c.readOnly, active, c.headingTag, c.colour, c.x, c.width,
                                            c.alignment, c.tagPlusRow);
                break;
            case 6:
                container.addOnOffColumn(title, i, c.tag, c.readOnly, active, c.headingTag, c.colour, c.alignment, c.x,
                                         c.width, c.tagPlusRow);
                break;
            case 8:
                container.addMenuColumn(title, i, c.tag, c.text, active, c.headingTag, c.colour, c.x, c.width,
                                        c.alignment, c.tagPlusRow);
                break;
            // Type 4, and any code not listed, becomes a text value column, the only kind that
            // uses colour2.
            default:
                container.addTextValueColumn(title, i, c.tag, c.readOnly, active, c.headingTag, c.colour, c.colour2,
                                             c.x, c.width, c.alignment, c.tagPlusRow);
                break;
        }
    }
}

}  // namespace rareri
