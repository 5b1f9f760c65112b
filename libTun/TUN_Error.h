#pragma once
// Error holders of the tuning-file library: readers and writers report
// failure by their result and keep the reason as text.
#include <string>

namespace TUN {

class CErr {
public:
    virtual ~CErr() = default;

    // With a message and a line >= 0 the text becomes "Line <n>: <message>";
    // with a negative line the message is appended to the text already there.
    // Returns true when the text is empty, so false after any message: the
    // readers return that value to signal failure.
    bool SetError(const std::string& message = std::string(), long line = -1);

    const std::string& GetError() const { return text; }
    void Clear() { text.clear(); }

private:
    std::string text;
};

class CErrBase {
public:
    virtual ~CErrBase() = default;
    CErr err;
};

}  // namespace TUN
