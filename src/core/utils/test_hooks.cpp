#include "core/utils/test_hooks.h"

#include <QString>

#include <utility>
#include <vector>

namespace {

struct Hook {
    QString name;
    std::function<void()> reset;
};

// Owners register during static initialisation, in any order across files: a function-local
// registry exists before the first of them asks for it.
std::vector<Hook> &hooks() {
    static std::vector<Hook> registry;
    return registry;
}

} // namespace

namespace TestHooks {

bool add(const char *name, std::function<void()> reset) {
    const QString key = QString::fromUtf8(name);
    for (Hook &hook : hooks()) {
        if (hook.name == key) {
            hook.reset = std::move(reset);
            return true;
        }
    }
    hooks().push_back({key, std::move(reset)});
    return true;
}

void resetAll() {
    // A copy: a reset may register another owner's hook (its first use of that owner).
    const std::vector<Hook> current = hooks();
    for (const Hook &hook : current)
        if (hook.reset) hook.reset();
}

QStringList names() {
    QStringList list;
    for (const Hook &hook : hooks())
        list << hook.name;
    return list;
}

} // namespace TestHooks
