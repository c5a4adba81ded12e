#pragma once

// Where the window's commands on jigsaw files meet the engine. The engine
// loads and saves and returns what happened; the outcome is shown here, once
// the work is over and the board is whole again, never from inside it. Every
// command that opens or saves a jigsaw (the Play menu, the library, the
// automatic save) reports through this one place.

#include "engine/JigResult.h"

#include <QString>

#include <cstdint>

class TJigsaw;

// Shows a failure's message in a message box; true when the work succeeded.
bool ReportJigsawResult(const TJigResult& result);

// The commands: the engine's routine, then its outcome shown.
bool OpenJigsawCommand(TJigsaw& jigsaw, const QString& path, bool newGame, int32_t pieceCount,
                       int32_t difficulty, int32_t scale, int32_t style, int32_t funAmount);
bool SaveGameCommand(TJigsaw& jigsaw, const QString& savePath);
bool SaveNewJigsawCommand(TJigsaw& jigsaw, const QString& path, const QString& title, const QString& creator,
                          const QString& description);
