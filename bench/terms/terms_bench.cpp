// The terms page's search: opens the page with its texts, opens the search and types into it one
// key at a time, timing each key from the key press until the events it queued are handled (the
// highlights, the count, the scroll to the first match). Three texts: a letter found in every
// section ("ا"), a word built a letter at a time ("الدفع"), and letters found nowhere ("ﻅﻅﻅ").
// Prints the per-key times and one JSON line; the median per key must stay under 16 ms (a frame).
//
//   tilvara-bench-terms [--rounds N] [--no-targets] [--target NAME=LIMIT]

#include "core/theme/app_theme.h"
#include "features/legal/pages/terms_privacy_page.h"

#include "common/bench_figures.h"
#include "common/bench_targets.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// Milliseconds for one key typed into `field`, its queued work included.
double typeOne(QLineEdit *field, QChar letter) {
    QElapsedTimer timer;
    timer.start();
    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(letter));
    QApplication::sendEvent(field, &press);
    QApplication::processEvents();
    return double(timer.nsecsElapsed()) / 1e6;
}

} // namespace

int main(int argc, char **argv) {
    QApplication app(argc, argv);
    QApplication::setLayoutDirection(Qt::RightToLeft);
    AppTheme::apply(app);
    BenchTargets targets("terms", app.arguments());
    int rounds = 5;
    const QStringList args = app.arguments();
    if (const qsizetype at = args.indexOf(QStringLiteral("--rounds")); at >= 0 && at + 1 < args.size())
        rounds = std::max(1, args.at(at + 1).toInt());

    TermsPrivacyPage page;
    page.resize(1280, 800);
    page.show();
    if (!QTest::qWaitForWindowExposed(&page)) {
        targets.fail(QStringLiteral("the page was never shown"));
        return targets.exitCode();
    }
    QApplication::processEvents();
    QLineEdit *field = page.searchField();
    page.openSearch();

    const QList<QPair<QString, QString>> texts{{QStringLiteral("every_section"), QStringLiteral("ا")},
                                               {QStringLiteral("word"), QStringLiteral("الدفع")},
                                               {QStringLiteral("no_match"), QStringLiteral("ﻅﻅﻅ")}};
    std::vector<double> all;
    QStringList json;
    for (const auto &[name, text] : texts) {
        std::vector<double> keys;
        for (int round = 0; round < rounds; ++round) {
            field->clear();
            QApplication::processEvents();
            for (const QChar letter : text)
                keys.push_back(typeOne(field, letter));
        }
        if (field->text() != text)
            targets.fail(QStringLiteral("typed %1, the field holds %2").arg(text, field->text()));
        const double median = BenchFigures::median(keys);
        const double worst = *std::max_element(keys.begin(), keys.end());
        std::fprintf(stderr, "terms: %-14s median %.2f ms, max %.2f ms over %zu keys\n", qPrintable(name),
                     median, worst, keys.size());
        json.append(QStringLiteral("\"%1_median_ms\":%2,\"%1_max_ms\":%3")
                        .arg(name)
                        .arg(median, 0, 'f', 2)
                        .arg(worst, 0, 'f', 2));
        all.insert(all.end(), keys.begin(), keys.end());
    }
    const double median = BenchFigures::median(all);
    std::printf("{\"bench\":\"terms_search\",\"keys\":%zu,\"median_ms\":%.2f,%s}\n", all.size(), median,
                qPrintable(json.join(u',')));
    targets.check(QStringLiteral("key_median_ms"), median, 16.0);
    return targets.exitCode();
}
