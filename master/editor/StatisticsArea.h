#pragma once
// The GRAPH page's scale statistics and generator list. Their texts come from
// the engine's analyser by tag (prime limit, varieties, propriety, the held
// chord, and each generator's value, largest prime and span); this area gives
// the statistics fields their display-only look and keeps the generator
// list's rows in step with what the analyser last found.

#include "master/editor/EditorArea.h"

namespace rareri {

// The generator list's row count after a refresh: none while the statistics
// are switched off, the old count while the analyser holds its results (its
// count then reads 0), else the analyser's count.
int generatorRowsWanted(bool statisticsOff, bool analyserBusy, int analyserCount, int shownRows);

class StatisticsArea : public EditorArea {
public:
    using EditorArea::EditorArea;

    Views shownViews() const override { return {View::statistics}; }
    void refreshViews(Views stale) override;
    void idle() override;
    void viewsOpened() override;

    // Resizes the generator list when its count changed (the rows rebuild),
    // else lets every row read its values again. Nothing while it is closed.
    void refreshGeneratorList();

private:
    // Whether the analyser was busy at the last idle step: its end refreshes
    // the list even if the engine's notice is still on its way.
    bool analyserWasBusy = false;
};

}  // namespace rareri
