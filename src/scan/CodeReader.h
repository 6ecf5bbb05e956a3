#pragma once

// The reader as the code interpreter sees it: what it reads goes to the hunt, and the
// interpreter only closes it.
class CodeReader {
public:
    virtual ~CodeReader() = default;
    // Closes the reader screen, animated; harmless when it is already closed.
    virtual void dismissReader() = 0;
};
