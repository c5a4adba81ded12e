/*
 * Runs the engine's load and save routines on the given jigsaw and passes each outcome through
 * ReportJigsawResult, so a failure reaches the player only after the routine has returned, and the
 * caller gets just a success flag.
 */
#include "app/mainwindow/JigsawCommands.h"

#include "app/widgets/MsgBox.h"
#include "engine/Jigsaw.h"

bool ReportJigsawResult(const TJigResult& result)
{
    // A success shows nothing, so callers can report every result without checking it first.
    if (!result)
        ShowMessage(result.message());
    return result.ok();
}

bool OpenJigsawCommand(TJigsaw& jigsaw, const QString& path, bool newGame, int32_t pieceCount,
                       int32_t difficulty, int32_t scale, int32_t style, int32_t funAmount)
{
    // The arguments go to Load unchanged, and none of them is range-checked here.
    return ReportJigsawResult(jigsaw.Load(path, newGame, pieceCount, difficulty, scale, style, funAmount));
}

bool SaveGameCommand(TJigsaw& jigsaw, const QString& savePath)
{
    return ReportJigsawResult(jigsaw.SaveGame(savePath));
}

bool SaveNewJigsawCommand(TJigsaw& jigsaw, const QString& path, const QString& title, const QString& creator,
                          const QString& description)
{
    return ReportJigsawResult(jigsaw.SaveNewJigsaw(path, title, creator, description));
}
