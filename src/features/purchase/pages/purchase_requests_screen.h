#pragma once

#include "features/purchase/services/purchase_request_store.h"
#include "features/shell/pages/scaffold_page.h"

class HoverScaleHandler;
class QLabel;
class QVBoxLayout;

// "/purchase-requests": the card orders the signed-in member sent from this computer, newest first,
// with their last known state. Opening one follows it again on the verification page, which asks
// the server where it stands (and shows the code of an approved one).
class PurchaseRequestsScreen : public ScaffoldPage {
    Q_OBJECT
public:
    static inline const QString kTitle = QStringLiteral("طلبات الشراء");
    static inline const QString kText = QStringLiteral(
        "طلبات شراء البطاقات التي أرسلتها من هذا الجهاز. افتح أي طلب لمتابعة مراجعته أو لعرض كود البطاقة.");
    static inline const QString kEmpty = QStringLiteral("لا توجد طلبات شراء محفوظة على هذا الجهاز.");
    static inline const QString kOrderCard = QStringLiteral("اطلب بطاقة الآن");
    // %1: where the file was moved.
    static inline const QString kSetAside =
        QStringLiteral("تعذّرت قراءة طلبات الشراء السابقة المحفوظة على هذا الجهاز، فلا تظهر هنا. "
                       "حُفظ ملفها كما هو في: %1");

    explicit PurchaseRequestsScreen(QWidget *parent = nullptr);

    static QString stateText(PurchaseRequestStore::State state);
    static QString requestTitle(qint64 id);

    const QList<PurchaseRequestStore::Entry> &entries() const { return m_entries; }
    QList<HoverScaleHandler *> rows() const { return m_rows; }
    QLabel *emptyLabel() const { return m_empty; }
    // Shown when the earlier requests could not be read and were set aside.
    QLabel *setAsideNotice() const { return m_setAside; }

    void open(qint64 requestId);

private:
    void reload();

    QList<PurchaseRequestStore::Entry> m_entries;
    QVBoxLayout *m_list = nullptr;
    QLabel *m_empty = nullptr;
    QLabel *m_setAside = nullptr;
    QWidget *m_emptyAction = nullptr;
    QList<HoverScaleHandler *> m_rows;
};
