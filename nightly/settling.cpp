#include "settling.h"

#include <algorithm>

#include "caller_log.h"

namespace {

// A log's time ahead of the clock by more than this is told: a clock set
// back, or a file server's clock ahead; less is the play of two clocks.
constexpr std::int64_t kToleratedAhead = 60;
constexpr std::int64_t kSecondsPerMinute = 60;

// Whether at least the seconds have passed since the moment; in seconds and
// nanoseconds apart, which no date overflows.
bool passed(const std::timespec& since, std::int64_t seconds, const std::timespec& now) {
  const std::int64_t gone = static_cast<std::int64_t>(now.tv_sec) - since.tv_sec;
  return gone > seconds || (gone == seconds && now.tv_nsec >= since.tv_nsec);
}

}  // namespace

Settling settlingOf(const disk::FileStatus& log, const SeenLog& seen, long settleMinutes,
                    const std::timespec& now) {
  const std::int64_t length = log.length;
  const std::timespec& modified = log.modified;
  const std::int64_t settleSeconds = std::int64_t{settleMinutes} * kSecondsPerMinute;
  Settling settling;
  const bool unchanged = length == seen.length && modified.tv_sec == seen.modified.tv_sec &&
                         modified.tv_nsec == seen.modified.tv_nsec;
  // A run that saw it so in what is now the future (the clock was set back)
  // counts from now.
  const std::int64_t since = unchanged && seen.since <= now.tv_sec ? seen.since : now.tv_sec;
  settling.seen = {length, modified, since};
  settling.logTimeAhead =
      static_cast<std::int64_t>(modified.tv_sec) - static_cast<std::int64_t>(now.tv_sec) >
      kToleratedAhead;
  settling.until = std::min<std::int64_t>(modified.tv_sec, since) + settleSeconds;
  const bool whole = length % static_cast<std::int64_t>(caller_log::kRecordBytes) == 0;
  const bool still = settleSeconds == 0 || passed(modified, settleSeconds, now) ||
                     passed({static_cast<std::time_t>(since), 0}, settleSeconds, now);
  settling.settled = whole && still;
  return settling;
}
