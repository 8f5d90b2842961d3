/*
 * Turns the bundled JSON text into a checked LegalDocument: arabic() reads the resource,
 * fromBytes() parses it, and fromJson() checks each entry while building the list. A failed check
 * throws DecodeError instead of returning, so a caller does not receive a half-read document.
 */
#include "features/legal/models/legal_document.h"

#include <QFile>
#include <QSet>

namespace {

// A missing value and one of spaces alone give the same error. The text comes back trimmed, so
// later comparisons ignore outer spaces.
QString requiredText(const Json &object, const char *key, int index) {
    const std::optional<QString> value = json::optString(object, key);
    if (!value || value->trimmed().isEmpty())
        throw DecodeError(
            QStringLiteral("legal section %1: \"%2\" is missing").arg(index).arg(QLatin1String(key)));
    return value->trimmed();
}

} // namespace

LegalDocument LegalDocument::fromJson(const Json &document) {
    if (!document.is_object()) throw DecodeError(QStringLiteral("legal document: expected an object"));
    const auto sections = document.find("sections");
    if (sections == document.end() || !sections->is_array())
        throw DecodeError(QStringLiteral("legal document: \"sections\" is not a list"));
    LegalDocument result;
    // Unlike the section fields, the notice may be absent and is then empty.
    result.m_rights = json::optString(document, "rights").value_or(QString()).trimmed();
    QSet<QString> labels;
    int index = 0;
    for (const Json &entry : *sections) {
        // Raised before the checks, so errors count sections from 1.
        ++index;
        if (!entry.is_object())
            throw DecodeError(QStringLiteral("legal section %1: expected an object").arg(index));
        LegalSection section;
        section.label = requiredText(entry, "label", index);
        section.title = requiredText(entry, "title", index);
        section.icon = requiredText(entry, "icon", index);
        section.body = requiredText(entry, "body", index);
        const QString part = requiredText(entry, "part", index);
        if (part == QLatin1String("terms"))
            section.part = LegalSection::Part::Terms;
        else if (part == QLatin1String("privacy"))
            section.part = LegalSection::Part::Privacy;
        else
            throw DecodeError(QStringLiteral("legal section %1: unknown part \"%2\"").arg(index).arg(part));
        // The label is the key for find() and for the page's jumps, so a second section with it
        // could not be reached.
        if (labels.contains(section.label))
            throw DecodeError(
                QStringLiteral("legal section %1: label \"%2\" repeated").arg(index).arg(section.label));
        labels.insert(section.label);
        result.m_sections.append(std::move(section));
    }
    // The count must match exactly: 39 or 41 sections both throw. Callers may therefore take the
    // first section without checking.
    if (result.m_sections.size() != kSectionCount)
        throw DecodeError(QStringLiteral("legal document: %1 sections, expected %2")
                              .arg(result.m_sections.size())
                              .arg(kSectionCount));
    return result;
}

LegalDocument LegalDocument::fromBytes(const QByteArray &bytes) {
    const std::optional<Json> parsed = json::parse(bytes);
    if (!parsed) throw DecodeError(QStringLiteral("legal document: not JSON"));
    return fromJson(*parsed);
}

LegalDocument LegalDocument::arabic() {
    QFile file(kArabic);
    if (!file.open(QIODevice::ReadOnly))
        throw DecodeError(QStringLiteral("legal document: %1 is missing").arg(kArabic));
    return fromBytes(file.readAll());
}

// Returns copies in document order, or an empty list.
QList<LegalSection> LegalDocument::sectionsOf(LegalSection::Part part) const {
    QList<LegalSection> found;
    for (const LegalSection &section : m_sections)
        if (section.part == part) found.append(section);
    return found;
}

// The match is exact and case-sensitive. The pointer leads into m_sections, so it must not outlive
// this document.
const LegalSection *LegalDocument::find(const QString &label) const {
    for (const LegalSection &section : m_sections)
        if (section.label == label) return &section;
    return nullptr;
}
