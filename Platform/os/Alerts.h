#pragma once
// The process-wide queue of alert messages. Any thread may post; the editor
// takes the queued alerts in its idle time and shows them one at a time.
// Every alert also goes to standard error as it is posted, one line
// "title: text", so that it reaches the user when no editor is open (a
// command-line host's run, a host's log).

#include <deque>
#include <mutex>
#include <string>
#include <vector>

struct Alert {
    std::string title;
    std::string message;
};

class Alerts {
public:
    // The one queue of the process, made on first use, freed at exit.
    static Alerts& getInstance();

    // Appends a copy of both texts and writes their line; null texts count
    // as empty. Any thread.
    static void post(const char* title, const char* message);

    // Removes and answers every queued alert, oldest first.
    std::vector<Alert> takeAll();
    size_t pendingCount() const;

    Alerts(const Alerts&) = delete;
    Alerts& operator=(const Alerts&) = delete;

private:
    Alerts() = default;
    void append(Alert alert);

    mutable std::mutex mutex;
    std::deque<Alert> queue;
};

// Where queued alerts are shown: the editor's overlay in a window, a
// recording in tests.
class AlertPresenter {
public:
    virtual ~AlertPresenter() = default;
    virtual void show(const Alert& alert) = 0;
};

// The alert as one line: "title: text" (the text alone without a title),
// line breaks turned into spaces, ending with a newline.
std::string alertLine(const Alert& alert);

// Shows every queued alert, oldest first, and removes it from the queue.
void showQueuedAlerts(AlertPresenter& presenter);

// The in-process presenter for tests: remembers what it was shown.
class RecordingAlertPresenter : public AlertPresenter {
public:
    void show(const Alert& alert) override { shown.push_back(alert); }
    std::vector<Alert> shown;
};
