// Timed straight-line moves of the drag image for the cheats and the
// auto-solve, the busy state they hold, and the chunk statistics that the
// hint and the auto-solve read.
#include "engine/Move.h"

#include "core/MainWindowLink.h"
#include "core/Mmtimer.h"
#include "core/Util.h"

#include <algorithm>
#include <cstdlib>
#include <thread>

namespace {

// The slowest and fastest animation speeds; a frame every (fastest - speed) ms.
constexpr int32_t slowestSpeed = 1;
constexpr int32_t fastestSpeed = 10;
// How long a wait sleeps between two looks at the clock.
constexpr auto waitPause = std::chrono::microseconds(250);

} // namespace

uint64_t TAnimationPace::Ticks()
{
    return THRTimer::GetTicks();
}

void TAnimationPace::Pause()
{
    std::this_thread::sleep_for(waitPause);
}

bool TAnimationPace::LeftButtonDown()
{
    return ::LeftButtonDown();
}

TMove::TBusyScope::~TBusyScope()
{
    Owner.Busy = WasBusy;
    if (!WasBusy && Owner.BusyEnded)
        Owner.BusyEnded();
}

TAnimationPace& TMove::AnimationPace() const
{
    static TAnimationPace realPace;
    return Pace ? *Pace : realPace;
}

bool TMove::WaitUntil(uint64_t deadline, const std::function<bool()>& stop)
{
    TAnimationPace& pace = AnimationPace();
    while (pace.Ticks() < deadline) {
        if (stop && stop())
            return false;
        pace.Pause();
    }
    return true;
}

void TMove::AnimateMove(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t speed, bool abortable)
{
    speed = std::clamp(speed, slowestSpeed, fastestSpeed);
    const uint64_t frameMs = uint64_t(fastestSpeed - speed);
    TAnimationPace& pace = AnimationPace();
    const int32_t sx = x2 - x1 < 1 ? -1 : 1;
    const int32_t sy = y2 - y1 < 1 ? -1 : 1;
    const int32_t dx = std::abs(x2 - x1);
    const int32_t dy = std::abs(y2 - y1);
    const bool alongX = dy < dx;
    const int32_t major = alongX ? dx : dy;
    const int32_t minor = alongX ? dy : dx;
    int32_t error = 2 * minor - major;
    int32_t x = x1;
    int32_t y = y1;

    RedrawDrag(x1, y1);
    uint64_t deadline = pace.Ticks() + frameMs;
    const auto interrupted = [&] { return PendingCheats() > 1 || (abortable && pace.LeftButtonDown()); };
    int32_t count = 0;
    for (int32_t step = 0; step <= major; ++step) {
        if (++count >= speed) {
            // A frame late is skipped, so a slow board keeps the pace.
            if (pace.Ticks() < deadline) {
                RedrawDrag(x, y);
                mainWindow().processMessages();
            }
            if (speed != fastestSpeed && !WaitUntil(deadline, interrupted))
                break;
            deadline += frameMs;
            count = 0;
        }
        if (error >= 0) {
            (alongX ? y : x) += alongX ? sy : sx;
            error += 2 * (minor - major);
        } else {
            error += 2 * minor;
        }
        (alongX ? x : y) += alongX ? sx : sy;
    }
    RedrawDrag(x2, y2);
}

// One walk of the board's list, which is sorted by chunk. O(board pieces).
void TMove::LongestChunk(int32_t& start, int32_t& length, int32_t& open, uint32_t& id) const
{
    length = 0;
    const TBox* board = Board();
    if (!board || board->Pieces.empty())
        return;
    start = 0;
    length = 1;
    open = 1;
    id = 0;
    const TPieceList& list = board->Pieces;
    int32_t runStart = 0;
    int32_t runOpen = 0;
    for (int32_t i = 0; i <= int32_t(list.size()); ++i) {
        const bool runEnds =
            i == int32_t(list.size()) || list[size_t(i)]->ChunkId != list[size_t(runStart)]->ChunkId;
        if (runEnds) {
            if (i - runStart > length) {
                start = runStart;
                length = i - runStart;
                open = runOpen;
                id = list[size_t(runStart)]->ChunkId;
            }
            runStart = i;
            runOpen = 0;
        }
        if (i < int32_t(list.size()) && !list[size_t(i)]->Enclosed)
            ++runOpen;
    }
}
