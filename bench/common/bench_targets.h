#pragma once

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QHash>
#include <QString>
#include <QStringList>

#include <cstdio>

// The targets a benchmark holds itself to. Each figure that has a target is checked against it
// with `check()`, which prints the target beside the figure (stderr, one line a figure) and
// remembers a miss; `exitCode()` is then non-zero when any median missed its target.
//
//   --no-targets             explore: print the targets, never fail on them
//   --target NAME=LIMIT      replace one target's limit (e.g. to show that a tight one fails)
class BenchTargets {
public:
    BenchTargets(const char *benchName, const QStringList &arguments)
        : m_bench(benchName) {
        for (qsizetype i = 0; i < arguments.size(); ++i) {
            const QString &argument = arguments.at(i);
            if (argument == QLatin1String("--no-targets")) {
                m_enforced = false;
            } else if (argument == QLatin1String("--target") && i + 1 < arguments.size()) {
                const QString pair = arguments.at(++i);
                const qsizetype equals = pair.indexOf(u'=');
                bool ok = false;
                const double limit = equals > 0 ? pair.mid(equals + 1).toDouble(&ok) : 0;
                if (ok)
                    m_overrides.insert(pair.left(equals), limit);
                else
                    std::fprintf(stderr, "%s: ignored --target %s (NAME=LIMIT)\n", m_bench, qPrintable(pair));
            }
        }
    }

    // For a benchmark that parses its own options: declares the two above, so that the parser
    // accepts them (their values are read by the constructor).
    static void addOptions(QCommandLineParser &parser) {
        parser.addOption(
            {QStringLiteral("no-targets"), QStringLiteral("Print the targets, never fail on them.")});
        parser.addOption({QStringLiteral("target"),
                          QStringLiteral("Replace one target's limit (NAME=LIMIT)."),
                          QStringLiteral("name=limit")});
    }

    enum class Bound { AtMost, AtLeast };

    // Checks one figure; true when it meets its target (or targets are off).
    bool check(const QString &figure, double value, double limit, Bound bound = Bound::AtMost) {
        limit = m_overrides.value(figure, limit);
        const bool met = bound == Bound::AtMost ? value <= limit : value >= limit;
        std::fprintf(stderr, "%s: %-28s %10.2f  target %s %.2f  %s\n", m_bench, qPrintable(figure), value,
                     bound == Bound::AtMost ? "<=" : ">=", limit, met ? "met" : "MISSED");
        if (!met) m_missed.append(figure);
        return met || !m_enforced;
    }

    // A scenario that could not produce its figure at all fails whatever the flags say.
    void fail(const QString &why) {
        std::fprintf(stderr, "%s: %s\n", m_bench, qPrintable(why));
        m_broken = true;
    }

    QStringList missed() const { return m_missed; }

    int exitCode() const {
        if (m_broken) return 2;
        if (m_missed.isEmpty()) return 0;
        std::fprintf(stderr, "%s: %lld target(s) missed: %s%s\n", m_bench,
                     static_cast<long long>(m_missed.size()), qPrintable(m_missed.join(QStringLiteral(", "))),
                     m_enforced ? "" : " (--no-targets: not failing)");
        return m_enforced ? 1 : 0;
    }

private:
    const char *m_bench;
    bool m_enforced = true;
    bool m_broken = false;
    QHash<QString, double> m_overrides;
    QStringList m_missed;
};
