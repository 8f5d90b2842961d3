#pragma once

#include "core/json/json.h"

#include <QList>
#include <QString>

// The terms of service and privacy policy as delivered with the program: one file per language
// under assets/texts, holding the ordered sections and the closing rights notice.
struct LegalSection {
    enum class Part { Terms, Privacy };

    QString label; // the index chip's text and the section's key
    QString title; // the heading shown on the section
    QString icon;
    Part part = Part::Terms;
    QString body; // paragraphs separated by blank lines, trimmed
};

class LegalDocument {
public:
    static constexpr int kSectionCount = 40;
    static inline const QString kArabic = QStringLiteral(":/assets/texts/terms_privacy.ar.json");

    // Reads a document. Throws DecodeError when the text is not a document with its 40 sections
    // (every one with a label, a title, an icon, a part and a body; labels unique).
    static LegalDocument fromJson(const Json &document);
    static LegalDocument fromBytes(const QByteArray &bytes);
    // The document shipped for Arabic; throws DecodeError when it is missing or unreadable.
    static LegalDocument arabic();

    const QList<LegalSection> &sections() const { return m_sections; }
    QList<LegalSection> sectionsOf(LegalSection::Part part) const;
    const LegalSection *find(const QString &label) const;
    QString rightsNotice() const { return m_rights; }

private:
    QList<LegalSection> m_sections;
    QString m_rights;
};
