#include "seed.h"

#include "auth.h"
#include "file_store.h"

namespace devserver::Seed {

namespace {

const char *const kDemoStudentPhone = "0790000001";
const char *const kDemoStudentPassword = "Student@123";
const char *const kDemoCaptainPhone = "0790000002";
const char *const kDemoCaptainPassword = "Captain@123";

struct SettingRow {
    const char *key;
    const char *value;
};

// The platform's public addresses as the footer and contact page show them.
const SettingRow kDefaultSettings[] = {
    {"youtube", "https://www.youtube.com/@tilvara"},
    {"facebook", "https://www.facebook.com/tilvara"},
    {"whatsapp", "https://wa.me/962790000000"},
    {"instagram", "https://www.instagram.com/tilvara"},
    {"email", "support@tilvara.example"},
    {"phone", "0790000000"},
    {"twitter", "https://x.com/tilvara"},
    {"logo_url", "/uploads/seed/logo.png"},
};

bool alreadySeeded(ServerContext &ctx, const QString &key)
{
    return ctx.db.one(QStringLiteral("SELECT value FROM meta WHERE key = ?"), {key}).has_value();
}

} // namespace

QList<DevServer::DemoAccount> demoAccounts()
{
    return {{roles::student, QString::fromLatin1(kDemoStudentPhone), QString::fromLatin1(kDemoStudentPassword)},
            {roles::captain, QString::fromLatin1(kDemoCaptainPhone), QString::fromLatin1(kDemoCaptainPassword)}};
}

void ensureBasics(ServerContext &ctx)
{
    if (!alreadySeeded(ctx, QStringLiteral("basics"))) {
        Transaction transaction(ctx.db);
        int position = 0;
        for (const SettingRow &row : kDefaultSettings)
            ctx.db.exec(QStringLiteral("INSERT OR IGNORE INTO settings (key, value, position) VALUES (?, ?, ?)"),
                        {QString::fromLatin1(row.key), QString::fromUtf8(row.value), position++});
        ctx.db.exec(QStringLiteral("INSERT OR IGNORE INTO app_versions (platform, min_version, latest_version) VALUES "
                                   "('desktop', '1.0.0', '1.0.0')"));
        ctx.db.exec(QStringLiteral("INSERT INTO meta (key, value) VALUES ('basics', '1')"));
        transaction.commit();
    }

    // The sample installer and its checksum, unless the feed points elsewhere.
    const QString installer = FileStore::ensureSampleInstaller(ctx);
    const QString ownUrl = QStringLiteral("/downloads/") + installer;
    ctx.db.exec(QStringLiteral("UPDATE app_versions SET update_url = ? WHERE platform = 'desktop' AND update_url IS NULL"),
                {ownUrl});
    ctx.db.exec(QStringLiteral("UPDATE app_versions SET sha256 = ? WHERE platform = 'desktop' AND update_url = ?"),
                {FileStore::sha256OfDownload(ctx, installer), ownUrl});

    const auto override = [&](const char *column, const QString &value) {
        if (!value.isEmpty())
            ctx.db.exec(QStringLiteral("UPDATE app_versions SET %1 = ? WHERE platform = 'desktop'")
                            .arg(QString::fromLatin1(column)),
                        {value});
    };
    override("min_version", ctx.options.minVersion);
    override("latest_version", ctx.options.latestVersion);
    if (!ctx.options.updateUrl.isEmpty() && ctx.options.updateUrl != ownUrl) {
        override("update_url", ctx.options.updateUrl);
        ctx.db.exec(QStringLiteral("UPDATE app_versions SET sha256 = NULL WHERE platform = 'desktop'"));
    }
}

void demo(ServerContext &ctx)
{
    if (alreadySeeded(ctx, QStringLiteral("demo")))
        return;
    Transaction transaction(ctx.db);
    const QString now = ctx.nowText();
    const int rounds = ctx.options.passwordIterations;
    ctx.db.exec(QStringLiteral("INSERT INTO members (username, name, phone, password_hash, role, status, university, "
                               "governorate, created_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                {QStringLiteral("student"), QStringLiteral("سارة الطالبة"), QString::fromLatin1(kDemoStudentPhone),
                 hashPassword(QString::fromLatin1(kDemoStudentPassword), rounds), roles::student, statuses::active,
                 QStringLiteral("الجامعة الأردنية"), QStringLiteral("عمان"), now});
    ctx.db.exec(QStringLiteral("INSERT INTO members (username, name, phone, password_hash, role, status, specialty, bio, "
                               "university, governorate, created_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                {QStringLiteral("captain"), QStringLiteral("أحمد المدرب"), QString::fromLatin1(kDemoCaptainPhone),
                 hashPassword(QString::fromLatin1(kDemoCaptainPassword), rounds), roles::captain, statuses::active,
                 QStringLiteral("الرياضيات"), QStringLiteral("مدرس رياضيات بخبرة عشر سنوات في تدريس طلاب الجامعات."),
                 QStringLiteral("الجامعة الأردنية"), QStringLiteral("عمان"), now});
    ctx.db.exec(QStringLiteral("INSERT INTO meta (key, value) VALUES ('demo', '1')"));
    transaction.commit();
}

} // namespace devserver::Seed
