#include "database.h"

#include <QAtomicInt>
#include <QSqlError>

namespace devserver {

namespace {

// Atomic, so that instances created on different threads at the same moment still get different
// connection names. Qt keeps connections in one table for the whole process, and adding a second
// one under a used name would replace the first.
QAtomicInt connectionCounter;

// Each entry brings the schema from version (index) to (index + 1).
const char *const kMigrations[] = {
    R"SQL(
CREATE TABLE members (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    username TEXT NOT NULL,
    name TEXT,
    phone TEXT NOT NULL UNIQUE,
    password_hash TEXT NOT NULL,
    role TEXT NOT NULL,
    status TEXT NOT NULL,
    banned INTEGER NOT NULL DEFAULT 0,
    photo TEXT, banner TEXT, bio TEXT, email TEXT, specialty TEXT, university TEXT, governorate TEXT,
    fcm_token TEXT,
    created_at TEXT NOT NULL
);
CREATE TABLE sessions (
    token_hash TEXT PRIMARY KEY,
    member_id INTEGER NOT NULL REFERENCES members(id) ON DELETE CASCADE,
    created_at TEXT NOT NULL
);
CREATE TABLE verification_codes (
    phone TEXT NOT NULL,
    purpose TEXT NOT NULL,
    code_hash TEXT NOT NULL,
    expires_at TEXT NOT NULL,
    attempts INTEGER NOT NULL DEFAULT 0,
    PRIMARY KEY (phone, purpose)
);
CREATE TABLE reset_tokens (
    token_hash TEXT PRIMARY KEY,
    member_id INTEGER NOT NULL REFERENCES members(id) ON DELETE CASCADE,
    expires_at TEXT NOT NULL,
    used INTEGER NOT NULL DEFAULT 0
);
CREATE TABLE devices (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    member_id INTEGER NOT NULL REFERENCES members(id) ON DELETE CASCADE,
    device_id TEXT NOT NULL,
    device_type TEXT NOT NULL,
    device_name TEXT,
    is_approved INTEGER NOT NULL DEFAULT 0,
    registered_at TEXT NOT NULL,
    last_used_at TEXT,
    ip_address TEXT,
    UNIQUE (member_id, device_id)
);
CREATE TABLE device_attempts (
    device_id TEXT NOT NULL,
    member_id INTEGER NOT NULL REFERENCES members(id) ON DELETE CASCADE,
    device_type TEXT NOT NULL,
    device_name TEXT,
    attempted_at TEXT NOT NULL,
    PRIMARY KEY (device_id, member_id)
);
CREATE TABLE universities (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    name TEXT NOT NULL,
    image TEXT,
    position INTEGER NOT NULL DEFAULT 0
);
CREATE TABLE colleges (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    university_id INTEGER NOT NULL REFERENCES universities(id) ON DELETE CASCADE,
    name TEXT NOT NULL,
    image TEXT,
    position INTEGER NOT NULL DEFAULT 0
);
CREATE TABLE courses (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    title TEXT NOT NULL,
    description TEXT,
    featured_image TEXT,
    price TEXT NOT NULL DEFAULT '0',
    university_id INTEGER REFERENCES universities(id) ON DELETE SET NULL,
    college_id INTEGER REFERENCES colleges(id) ON DELETE SET NULL,
    teacher_id INTEGER REFERENCES members(id) ON DELETE SET NULL,
    teacher_name TEXT,
    teacher_image TEXT,
    position INTEGER NOT NULL DEFAULT 0,
    created_at TEXT NOT NULL
);
CREATE TABLE units (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    course_id INTEGER NOT NULL REFERENCES courses(id) ON DELETE CASCADE,
    title TEXT NOT NULL,
    order_index INTEGER NOT NULL DEFAULT 0
);
CREATE TABLE lessons (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    unit_id INTEGER NOT NULL REFERENCES units(id) ON DELETE CASCADE,
    title TEXT NOT NULL,
    content TEXT,
    order_index INTEGER NOT NULL DEFAULT 0,
    duration_seconds INTEGER
);
CREATE TABLE enrollments (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    member_id INTEGER NOT NULL REFERENCES members(id) ON DELETE CASCADE,
    course_id INTEGER NOT NULL REFERENCES courses(id) ON DELETE CASCADE,
    coupon_code TEXT,
    price TEXT NOT NULL DEFAULT '0',
    first_name TEXT, last_name TEXT, phone TEXT, university TEXT, governorate TEXT,
    enrolled_at TEXT NOT NULL,
    UNIQUE (member_id, course_id)
);
CREATE TABLE lesson_progress (
    member_id INTEGER NOT NULL REFERENCES members(id) ON DELETE CASCADE,
    course_id INTEGER NOT NULL REFERENCES courses(id) ON DELETE CASCADE,
    lesson_id INTEGER NOT NULL REFERENCES lessons(id) ON DELETE CASCADE,
    completed_at TEXT NOT NULL,
    PRIMARY KEY (member_id, lesson_id)
);
CREATE TABLE coupons (
    code TEXT PRIMARY KEY,
    coupon_type TEXT,
    amount TEXT,
    course_id INTEGER REFERENCES courses(id) ON DELETE CASCADE,
    used_by INTEGER REFERENCES members(id) ON DELETE SET NULL,
    used_at TEXT,
    created_at TEXT NOT NULL
);
CREATE TABLE payment_methods (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    name TEXT NOT NULL,
    details TEXT,
    icon TEXT,
    is_active TEXT NOT NULL DEFAULT '1',
    position INTEGER NOT NULL DEFAULT 0
);
CREATE TABLE payments (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    member_id INTEGER NOT NULL REFERENCES members(id) ON DELETE CASCADE,
    payment_method_id INTEGER NOT NULL,
    amount TEXT, coupon_type TEXT, sender_name TEXT, sender_number TEXT, student_name TEXT,
    subject TEXT, university TEXT, phone_contact TEXT, governorate TEXT, address TEXT,
    proof_image TEXT NOT NULL,
    status TEXT NOT NULL,
    assigned_coupon_code TEXT,
    created_at TEXT NOT NULL,
    reviewed_at TEXT
);
CREATE TABLE comments (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    name TEXT, member_username TEXT, description TEXT,
    message TEXT NOT NULL,
    source TEXT,
    created_at TEXT NOT NULL
);
CREATE TABLE library_nodes (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    parent_id INTEGER REFERENCES library_nodes(id) ON DELETE CASCADE,
    title TEXT NOT NULL,
    type TEXT NOT NULL,
    url TEXT,
    position INTEGER NOT NULL DEFAULT 0
);
CREATE TABLE notifications (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    member_id INTEGER NOT NULL REFERENCES members(id) ON DELETE CASCADE,
    title TEXT NOT NULL,
    body TEXT,
    is_read INTEGER NOT NULL DEFAULT 0,
    created_at TEXT NOT NULL
);
CREATE TABLE announcements (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    teacher_id INTEGER NOT NULL REFERENCES members(id) ON DELETE CASCADE,
    course_id INTEGER REFERENCES courses(id) ON DELETE CASCADE,
    title TEXT NOT NULL,
    content TEXT NOT NULL,
    created_at TEXT NOT NULL
);
CREATE TABLE withdrawals (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    teacher_id INTEGER NOT NULL REFERENCES members(id) ON DELETE CASCADE,
    amount_cents INTEGER NOT NULL,
    method TEXT NOT NULL,
    account_details TEXT,
    status TEXT NOT NULL DEFAULT 'pending',
    created_at TEXT NOT NULL
);
CREATE TABLE contact_messages (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    name TEXT, phone TEXT, subject TEXT, message TEXT,
    created_at TEXT NOT NULL
);
CREATE TABLE settings (
    key TEXT PRIMARY KEY,
    value TEXT NOT NULL,
    position INTEGER NOT NULL DEFAULT 0
);
CREATE TABLE app_versions (
    platform TEXT PRIMARY KEY,
    min_version TEXT,
    latest_version TEXT,
    update_url TEXT,
    sha256 TEXT
);
CREATE TABLE meta (
    key TEXT PRIMARY KEY,
    value TEXT
);
CREATE INDEX idx_colleges_university ON colleges(university_id);
CREATE INDEX idx_courses_college ON courses(college_id);
CREATE INDEX idx_units_course ON units(course_id);
CREATE INDEX idx_lessons_unit ON lessons(unit_id);
CREATE INDEX idx_enrollments_course ON enrollments(course_id);
CREATE INDEX idx_notifications_member ON notifications(member_id);
)SQL",
};

// Ties the list to the version constant: a new migration is appended at the end and
// currentSchemaVersion raised by one in the same change, or the build stops here. Databases
// already at a version skip the entries below it, so editing an old entry does not reach them.
static_assert(std::size(kMigrations) == Database::currentSchemaVersion);

} // namespace

// Only chooses the name; no connection exists until open() is called.
Database::Database()
    : m_connectionName(QStringLiteral("tilvara-devserver-%1").arg(connectionCounter.fetchAndAddRelaxed(1))) {}

Database::~Database() {
    // The order matters. Qt expects no QSqlDatabase handle to refer to a connection when it is
    // removed, so m_db is closed and then overwritten with an empty handle first. Queries obtained
    // from exec() should be gone by then as well.
    if (m_db.isValid()) m_db.close();
    m_db = QSqlDatabase();
    // The check covers an instance that was destroyed without open() ever being called, which has
    // a name but no registered connection.
    if (QSqlDatabase::contains(m_connectionName)) QSqlDatabase::removeDatabase(m_connectionName);
}

// The error pointer is written without a null test on failure, so the caller must pass a real
// string. After a false result the connection may still be registered; the destructor cleans it
// up.
bool Database::open(const QString &filePath, QString *error) {
    m_db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connectionName);
    m_db.setDatabaseName(filePath);
    if (!m_db.open()) {
        *error = QStringLiteral("cannot open database %1: %2").arg(filePath, m_db.lastError().text());
        return false;
    }
    try {
        // SQLite leaves foreign keys unenforced by default and the setting belongs to the
        // connection, so it is made on each open. Without it the ON DELETE CASCADE and SET NULL
        // rules of the schema would do nothing. It has no effect inside a transaction, so it must
        // run before migrate() starts one.
        exec(QStringLiteral("PRAGMA foreign_keys = ON"));
        // With a write-ahead log, readers can go on while another connection writes.
        exec(QStringLiteral("PRAGMA journal_mode = WAL"));
        // In WAL mode this level syncs less often than FULL: a power cut may lose the latest
        // commits but does not corrupt the database.
        exec(QStringLiteral("PRAGMA synchronous = NORMAL"));
        migrate();
    } catch (const DatabaseError &e) {
        *error = QString::fromUtf8(e.what());
        return false;
    }
    return true;
}

// Gives 0 for a table without rows, which is how a new database looks. The schema_version table
// has to exist already, so on a new file this works only after migrate() has created it.
int Database::schemaVersion() {
    return scalar(QStringLiteral("SELECT COALESCE(MAX(version), 0) FROM schema_version")).toInt();
}

// Safe to repeat on each start: the table is created only when missing, and the loop does nothing
// once the version is current.
void Database::migrate() {
    exec(
        QStringLiteral("CREATE TABLE IF NOT EXISTS schema_version (version INTEGER NOT NULL, applied_at TEXT "
                       "NOT NULL DEFAULT CURRENT_TIMESTAMP)"));
    int version = schemaVersion();
    // Refuses to go on, since this code cannot know what a later schema changed. A file at version
    // 2 opened while currentSchemaVersion is 1 stops here with its tables untouched.
    if (version > currentSchemaVersion)
        throw DatabaseError("the database was written by a newer server (schema version " +
                            std::to_string(version) + ")");
    // The version doubles as the index of the next migration: a new file at 0 runs entry 0 and is
    // then recorded as version 1.
    for (; version < currentSchemaVersion; ++version) {
        // SQLite can roll back CREATE TABLE like any other change. If a statement throws, the
        // destructor undoes the whole step, the recorded version stays as it was, and the next
        // open() starts that migration again from its beginning.
        Transaction transaction(*this);
        // QSqlQuery runs one statement at a time.
        const QStringList statements =
            QString::fromUtf8(kMigrations[version]).split(u';', Qt::SkipEmptyParts);
        // The split looks for semicolons and nothing else, so a migration must not have one inside
        // a string literal, an SQL comment or a trigger body; the statement would be cut in two
        // there.
        for (const QString &statement : statements) {
            // The line break after the last semicolon survives as a piece of its own. It is not
            // empty, so SkipEmptyParts keeps it, and it has to be filtered out here.
            if (!statement.trimmed().isEmpty()) exec(statement);
        }
        // Adds a row instead of updating one, so the table also shows when each step was applied;
        // schemaVersion() takes the highest. It must be inside the transaction, before the commit,
        // so that version and schema cannot disagree.
        exec(QStringLiteral("INSERT INTO schema_version (version) VALUES (?)"), {version + 1});
        transaction.commit();
    }
}

// The single way to the database for the methods below. The SQL text appears in the error message
// but the bound values do not.
QSqlQuery Database::exec(const QString &sql, const QVariantList &values) {
    QSqlQuery query(m_db);
    if (!query.prepare(sql))
        throw DatabaseError(
            QString(u"prepare failed: " + query.lastError().text() + u" in " + sql.simplified())
                .toStdString());
    // Values fill the question marks from left to right, so their order must match the statement.
    // An unset QVariant is bound as NULL.
    for (const QVariant &value : values)
        query.addBindValue(value);
    if (!query.exec())
        throw DatabaseError(
            QString(u"query failed: " + query.lastError().text() + u" in " + sql.simplified()).toStdString());
    // The query stands before its first row, so callers call next() before reading a value.
    return query;
}

// Takes the first row and ignores any others; a caller that cares which one needs an ORDER BY. No
// row gives nullopt, while a failed statement throws.
std::optional<QSqlRecord> Database::one(const QString &sql, const QVariantList &values) {
    QSqlQuery query = exec(sql, values);
    if (!query.next()) return std::nullopt;
    return query.record();
}

// With no row the result is an invalid QVariant, whose isNull() is true just as for a NULL column,
// so a caller cannot tell the two apart that way.
QVariant Database::scalar(const QString &sql, const QVariantList &values) {
    QSqlQuery query = exec(sql, values);
    if (!query.next()) return {};
    return query.value(0);
}

// Returns SQLite's row id for the last insert on this connection. That equals the id column in
// tables with an INTEGER PRIMARY KEY; in tables keyed by text it is an internal number of no use
// to callers.
qint64 Database::insert(const QString &sql, const QVariantList &values) {
    return exec(sql, values).lastInsertId().toLongLong();
}

// SQLite does not nest transactions, so beginning a second one on the same connection fails and
// throws. Code that already holds a Transaction must not call something that opens another.
void Database::begin() {
    if (!m_db.transaction()) throw DatabaseError("cannot begin a transaction");
}

void Database::commit() {
    // When this throws, Transaction has not yet marked itself done, so its destructor still rolls
    // back.
    if (!m_db.commit()) throw DatabaseError("cannot commit a transaction");
}

// The result is ignored on purpose of use: this runs in the destructor of Transaction, possibly
// while another exception is on its way, and throwing there would end the program.
void Database::rollback() {
    m_db.rollback();
}

} // namespace devserver
