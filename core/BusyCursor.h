#pragma once

// The hourglass cursor while long work runs (when asked for), and the status
// line emptied after it: always, or with clearStatus false only when an
// exception passes. Guards nest: the cursor comes back when the outermost ends.
class TBusyCursor {
public:
    explicit TBusyCursor(bool hourglass, bool clearStatus = true);
    ~TBusyCursor();
    TBusyCursor(const TBusyCursor&) = delete;
    TBusyCursor& operator=(const TBusyCursor&) = delete;

private:
    bool FOnGameThread = true;
    bool FCursorSet = false;
    bool FClearStatus = true;
    int FExceptions = 0;
};
