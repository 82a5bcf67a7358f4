// What the window benchmarks share: a home of their own and the longest
// stall of the event loop.
#pragma once

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QString>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <utility>

namespace palvo::bench {

// Points HOME and the XDG folders into home: the window's first start clears
// the settings and data folders it finds, which must never be the user's.
inline void useScratchHome(const QString& home) {
    for (const auto& [name, sub] :
         {std::pair{"HOME", ""}, std::pair{"XDG_CONFIG_HOME", "/.config"},
          std::pair{"XDG_DATA_HOME", "/.local/share"}, std::pair{"XDG_CACHE_HOME", "/.cache"},
          std::pair{"XDG_RUNTIME_DIR", "/run"}}) {
        const QString path = home + QLatin1String(sub);
        QDir().mkpath(path);
        qputenv(name, QFile::encodeName(path));
    }
    QFile::setPermissions(home + "/run",
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

// The longest gap between two ticks of a 1 ms timer while the work runs
// (it runs the event loop itself until its condition holds), up to its end,
// and how long it took as a whole.
struct Stall {
    qint64 longestMs = 0;
    qint64 totalMs = 0;
};
inline Stall longestStall(const std::function<void()>& work) {
    QElapsedTimer clock;
    qint64 last = 0;
    qint64 longest = 0;
    QTimer ticker;
    ticker.setInterval(1);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        const qint64 now = clock.elapsed();
        longest = std::max(longest, now - last);
        last = now;
    });
    clock.start();
    ticker.start();
    // The first tick starts the measure.
    (void)QTest::qWaitFor([&] { return last > 0; }, 1000);
    last = clock.elapsed();
    const qint64 begin = clock.elapsed();
    work();
    const qint64 end = clock.elapsed();
    // The gap up to the end of the work counts too.
    return {std::max(longest, end - last), end - begin};
}

} // namespace palvo::bench
