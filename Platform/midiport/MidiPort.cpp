/*
 * Shared error and callback state for every port: callbackMutex guards the error text and both
 * callbacks. deliverInput and reportError copy a callback under the lock and call the copy after
 * releasing it, so a callback may replace itself or read lastError without a deadlock.
 */
#include "Platform/midiport/MidiPort.h"

#include <utility>

bool MidiPort::sendSysexAsynchronous(const unsigned char* bytes, std::size_t length)
{
    // Reported as warnings, which reach the error callback but set neither lastError nor the
    // failure mark.
    if (length == 0 || !bytes) {
        reportError(true, "MidiOutCore::sendSysexAsynchronous: no data in message argument!");
        return false;
    }
    // Needs F0 first and F7 last with at least two bytes: F0 F7 passes, F0 alone or F0 01 fails.
    if (bytes[0] != 0xF0 || length == 1 || bytes[length - 1] != 0xF7) {
        reportError(true, "MidiOutCore::sendSysexAsynchronous: message format problem ... not sysex");
        return false;
    }
    return send(bytes, length);
}

void MidiPort::setInputCallback(InputCallback callback)
{
    std::lock_guard<std::mutex> lock(callbackMutex);
    inputCallback = std::move(callback);
}

void MidiPort::setErrorCallback(ErrorCallback callback)
{
    std::lock_guard<std::mutex> lock(callbackMutex);
    errorCallback = std::move(callback);
}

void MidiPort::deliverInput(double timeStamp, const std::vector<unsigned char>& message)
{
    InputCallback callback;
    {
        std::lock_guard<std::mutex> lock(callbackMutex);
        callback = inputCallback;
    }
    // With no callback set the message is dropped.
    if (callback) callback(timeStamp, message);
}

std::string MidiPort::lastError() const
{
    std::lock_guard<std::mutex> lock(callbackMutex);
    return error;
}

void MidiPort::noteFailure(const std::string& text)
{
    std::lock_guard<std::mutex> lock(callbackMutex);
    error = text;
    failed.store(true);
}

void MidiPort::reportError(bool warning, const std::string& text)
{
    // The error is recorded before the callback runs, so the callback already sees it in
    // lastError().
    if (!warning) noteFailure(text);
    ErrorCallback callback;
    {
        std::lock_guard<std::mutex> lock(callbackMutex);
        callback = errorCallback;
    }
    if (callback) callback(warning, text);
}
