/*
 * Each posted alert is written to standard error as a single line and then appended to the
 * singleton's mutex-guarded deque. takeAll moves the whole deque out under the lock, so
 * showQueuedAlerts calls the presenter without holding the mutex.
 */
#include "Platform/os/Alerts.h"

#include <unistd.h>

#include <algorithm>

Alerts& Alerts::getInstance()
{
    // A function-local static, so its construction is thread-safe under C++11 and later.
    static Alerts instance;
    return instance;
}

void Alerts::post(const char* title, const char* message)
{
    Alert alert{title ? title : "", message ? message : ""};
    // One write, so that lines of alerts posted at once by several threads
    // never interleave.
    const std::string line = alertLine(alert);
    [[maybe_unused]] const ssize_t written = write(STDERR_FILENO, line.data(), line.size());
    getInstance().append(std::move(alert));
}

std::string alertLine(const Alert& alert)
{
    std::string line = alert.title.empty() ? alert.message : alert.title + ": " + alert.message;
    // For example, title "A" and message "x\ny" give "A: x y\n".
    std::replace_if(line.begin(), line.end(), [](char c) { return c == '\n' || c == '\r'; }, ' ');
    return line + "\n";
}

void Alerts::append(Alert alert)
{
    std::lock_guard<std::mutex> guard(mutex);
    queue.push_back(std::move(alert));
}

std::vector<Alert> Alerts::takeAll()
{
    std::lock_guard<std::mutex> guard(mutex);
    std::vector<Alert> all(std::make_move_iterator(queue.begin()), std::make_move_iterator(queue.end()));
    queue.clear();
    return all;
}

size_t Alerts::pendingCount() const
{
    std::lock_guard<std::mutex> guard(mutex);
    return queue.size();
}

void showQueuedAlerts(AlertPresenter& presenter)
{
    for (const Alert& alert : Alerts::getInstance().takeAll()) presenter.show(alert);
}
