#pragma once
// Reading UTF-8 texts one code point at a time. Texts come from outside
// (scale names from files), so malformed bytes are expected.

// The code point at *cursor; the cursor moves past it. A byte that cannot
// start a sequence (a lone continuation byte, or a lead byte of more than
// four bytes) is one character U+FFFD. Continuation bytes are not checked.
// At the terminating zero, or at a sequence that the zero cuts short, the
// answer is 0 and the cursor stays on the zero: the text ends there.
unsigned decodeUtf8Next(const char** cursor);

constexpr unsigned kUtf8Replacement = 0xFFFD;
