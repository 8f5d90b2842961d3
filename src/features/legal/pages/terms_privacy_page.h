#pragma once

#include "core/routes/page.h"
#include "features/legal/models/legal_document.h"

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QPointer>

class AccordionSection;
class CopyChip;
class IndexChip;
class QLabel;
class QLineEdit;
class QScrollArea;
class QToolButton;
class QVariantAnimation;
class QVBoxLayout;

// The terms of service and the privacy policy on one long page: the introduction with the contact
// chips, the index (one chip per section), 25 terms sections, the privacy header, 15 privacy
// sections and the closing card. A chip of the index scrolls to its section. Ctrl+F (or the
// search button) opens a search field that marks every match and steps through them.
class TermsPrivacyPage : public Page {
    Q_OBJECT
public:
    static inline const QString kTitle = QStringLiteral("الشروط والخصوصية");
    static inline const QString kHeading = QStringLiteral("شروط الخدمة وسياسة الخصوصية");
    static inline const QString kUpdated = QStringLiteral("آخر تحديث: 2026");
    static inline const QString kIndexTitle = QStringLiteral("الفهرس");
    static inline const QString kIndexSubtitle = QStringLiteral("اضغط للانتقال لأي قسم بسرعة");
    static inline const QString kPrivacyTitle = QStringLiteral("سياسة الخصوصية");
    static inline const QString kPrivacySubtitle = QStringLiteral("تفاصيل جمع البيانات واستخدامها وحمايتها");
    static inline const QString kCopyEmail = QStringLiteral("نسخ البريد");
    static inline const QString kCopyPhone = QStringLiteral("نسخ الهاتف");
    static inline const QString kSearch = QStringLiteral("بحث في الصفحة");
    static inline const QString kNoMatches = QStringLiteral("لا نتائج");
    static inline const QString kLoadError = QStringLiteral("تعذر عرض نص الشروط والخصوصية");
    static constexpr int kJumpMs = 450;
    static constexpr qreal kJumpTopFraction = 0.08;
    static constexpr int kMaxContentWidth = 900;

    explicit TermsPrivacyPage(QWidget *parent = nullptr);

    const LegalDocument *document() const { return m_document ? &*m_document : nullptr; }
    QScrollArea *scrollArea() const { return m_scroll; }
    QList<IndexChip *> indexChips() const { return m_chips; }
    QList<AccordionSection *> sections() const { return m_sections; }
    AccordionSection *section(const QString &label) const { return m_anchors.value(label); }
    // The two chips of the introduction card (e-mail, phone); the closing card has its own pair.
    QList<CopyChip *> copyChips() const { return m_copyChips; }

    // What a tap on the index chip of `label` does; false when no section has that label.
    bool jumpTo(const QString &label);
    // The scroll position that brings `section`'s top to 8 % of the view (within the scroll range).
    int scrollTargetFor(const QWidget *section) const;
    bool isJumping() const;
    // Tests shorten the jump's animation (reset between tests); 0 or less restores 450 ms.
    static void setJumpDuration(int ms);
    static int jumpDuration();

    QLineEdit *searchField() const { return m_searchField; }
    QLabel *searchCount() const { return m_searchCount; }
    void openSearch();
    void closeSearch();
    // The matches of the search, in page order, and the one shown.
    int matchCount() const { return int(m_matches.size()); }
    int currentMatch() const { return m_current; }
    void nextMatch();
    void previousMatch();

Q_SIGNALS:
    // A jump's scrolling has ended.
    void jumpFinished();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Match {
        int section;
        int start;
        int length;
    };

    void buildBar(QVBoxLayout *page);
    void buildContent(QVBoxLayout *column);
    QWidget *contactCard(bool closing);
    QCoro::Task<> loadContacts();
    void scrollTo(int target);
    void search(const QString &query);
    void showMatch();

    std::optional<LegalDocument> m_document;
    QScrollArea *m_scroll = nullptr;
    QList<IndexChip *> m_chips;
    QList<AccordionSection *> m_sections;
    QHash<QString, AccordionSection *> m_anchors;
    QList<CopyChip *> m_copyChips;
    QList<CopyChip *> m_emailChips;
    QList<CopyChip *> m_phoneChips;
    QPointer<QVariantAnimation> m_jump;

    QWidget *m_searchRow = nullptr;
    QLineEdit *m_searchField = nullptr;
    QLabel *m_searchCount = nullptr;
    QToolButton *m_searchButton = nullptr;
    QList<Match> m_matches;
    int m_current = -1;
};
