#pragma once

// The outcome of loading or saving a jigsaw: success, or the game's message
// for the player. The engine never shows the message itself; the command
// that asked for the work shows it once the board is whole again.

#include <QString>

#include <utility>

class TJigResult {
public:
    static TJigResult success() { return TJigResult(true, QString()); }
    static TJigResult failure(QString message) { return TJigResult(false, std::move(message)); }

    bool ok() const { return FOk; }
    explicit operator bool() const { return ok(); }
    // The message for the player; empty on success.
    const QString& message() const { return FMessage; }

private:
    TJigResult(bool ok, QString message) : FOk(ok), FMessage(std::move(message)) {}
    bool FOk;
    QString FMessage;
};
