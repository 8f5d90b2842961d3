/*
 * Drives the terms and privacy page through its index, its folding sections, its copy buttons and
 * its search, mostly by real clicks and key presses. The expected labels and titles stand in
 * kSections, whose order is also the order of the page's chips and sections, so one index serves
 * all three lists. Tests open the page through openTerms(), which waits until the app is idle
 * before handing it over. The test server is shared by the class and can be given a prepared
 * answer, which has to be in place before the page opens. Copy results are read from the system
 * clipboard and from the message bar.
 */
#include "core/routes/route_names.h"
#include "core/services/settings_service.h"
#include "core/test_control.h"
#include "core/widgets/bottom_message_bar.h"
#include "features/legal/models/legal_document.h"
#include "features/legal/pages/terms_privacy_page.h"
#include "features/legal/widgets/legal_widgets.h"
#include "ui/app_fixture.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QVariantAnimation>

using Json = TestServer::Json;

namespace {

// The index and the sections' titles, in page order (an empty title: the same as the label).
const QList<QPair<QString, QString>> kSections = {
    {"مقدمة", ""},
    {"شروط الخدمة", ""},
    {"اتفاقية استخدام الموقع", ""},
    {"الدخول إلى الموقع", ""},
    {"حقوق الملكية الفكرية", ""},
    {"التزامات المستخدم وإقراراته", ""},
    {"مساهمات المستخدم", ""},
    {"معايير المحتوى", ""},
    {"المراقبة والأمن وإنهاء الخدمة", ""},
    {"انتهاك حقوق النشر", ""},
    {"الاعتماد على المعلومات", "الاعتماد على المعلومات التي ينشرها الموقع"},
    {"الخصوصية", ""},
    {"روابط من الموقع", ""},
    {"ربط الموقع بمواقع أخرى", "ربط الموقع بمواقع أخرى ومميزات وسائل التواصل الاجتماعي"},
    {"لا وعود", ""},
    {"تحديد المسؤولية", ""},
    {"التغيرات الحاصلة", "التغيرات الحاصلة على هذه السياسة"},
    {"المساعدة العادلة", ""},
    {"القوانين والأحكام", ""},
    {"القابلية", ""},
    {"التنازل والتعديل", ""},
    {"المعاملات التجارية المستقبلية", ""},
    {"الفهم الكامل", ""},
    {"تعليقات المستخدم وشواغله", ""},
    {"عند الشراء بواسطة بطاقة الإعتماد", ""},
    {"سياسة الخصوصية", ""},
    {"اتفاقية خصوصية المستخدم", ""},
    {"المعلومات التي يجمعها تيلفارا", "المعلومات التي يجمعها تيلفارا من المستخدم"},
    {"موقع تخزين المعلومات", "موقع تخزين معلومات المستخدم"},
    {"كيفية استخدام المعلومات", "كيفية استخدام الموقع لمعلومات المنتفع الشخصية"},
    {"الإفصاح عن المعلومات", "الإفصاح عن معلومات المستخدم الشخصية"},
    {"تحديث وتصحيح وإلغاء المعلومات", "تحديث وتصحيح وإلغاء المعلومات الشخصية"},
    {"بيانات خادم الموقع", "بيانات يتم جمعها عبر خادم الموقع"},
    {"أمن وحماية المعلومات", "أمن وحماية المعلومات الشخصية"},
    {"ملفات تعريف الارتباط", "ملفات تعريف الارتباط (Cookies)"},
    {"روابط وإعلانات", "الروابط الخاصة بمواقع أخرى والإعلانات"},
    {"تحديثات الاتفاقية", "التحديثات الحاصلة على اتفاقية الخصوصية"},
    {"المنتديات وغرف المحادثة", "المنتديات وغرف المحادثة ورسائل الموقع"},
    {"محتوى التدريس", ""},
    {"التواصل للاستفسارات", "كيفية التواصل للاستفسارات"},
};

// The page's section tops (scroll positions) as the user reaches them through the index.
int sectionTop(TermsPrivacyPage *page, AccordionSection *section) {
    // mapTo() gives the place within the scrolled content; taking off the scroll value turns it
    // into a place within the view. A section 1000 down the content with the bar at 936 is 64
    // below the top edge.
    return section->mapTo(page->scrollArea()->widget(), QPoint()).y() -
           page->scrollArea()->verticalScrollBar()->value();
}

} // namespace

class TestTerms : public QObject {
    Q_OBJECT
    std::unique_ptr<TestServer> m_server;

    // Returns null when the route opens some other page. The idle wait comes before any geometry
    // is read, so positions are not taken from a page still being built.
    TermsPrivacyPage *openTerms(AppFixture &app) {
        auto *page = qobject_cast<TermsPrivacyPage *>(app.open(Routes::terms));
        if (page) AppFixture::waitUntilIdle();
        return page;
    }

private Q_SLOTS:
    void initTestCase() {
        AppFixture::initProcess();
        m_server = std::make_unique<TestServer>();
        QVERIFY2(m_server->isRunning(), qPrintable(m_server->errorString()));
    }
    // The long display time keeps a message up while it is compared, however slow the run.
    void init() {
        AppFixture::initTest();
        m_server->clearFaults();
        BottomMessageBar::setMinimumDisplayDuration(60000);
    }

    // Checks the page against kSections entry by entry, so a missing, renamed or moved section
    // fails at its own place.
    void pageHoldsTheSectionsInOrder() {
        AppFixture app(QSize(420, 800));
        TermsPrivacyPage *page = openTerms(app);
        QVERIFY(page && page->document());
        QCOMPARE(page->indexChips().size(), 40);
        QCOMPARE(page->sections().size(), 40);
        for (int i = 0; i < kSections.size(); ++i) {
            const auto &[label, title] = kSections.at(i);
            QCOMPARE(page->indexChips().at(i)->text(), label);
            // An empty title in the table means the heading repeats the chip's label, as for the
            // first entry; otherwise the heading is the longer text.
            QCOMPARE(page->sections().at(i)->title(), title.isEmpty() ? label : title);
            QVERIFY(!page->sections().at(i)->body().isEmpty());
        }
        // The first 25 of the 40 sections belong to the terms, which leaves 15 for the rest.
        QCOMPARE(page->document()->sectionsOf(LegalSection::Part::Terms).size(), 25);
        // The introduction repeats the first section's body.
        QCOMPARE(page->findChild<QLabel *>(QStringLiteral("InfoCalloutText"))->text(),
                 page->sections().first()->body());
        // The index wraps: at 420 wide its chips take several lines.
        QSet<int> lines;
        // Chips on one line share their y, so the number of distinct values is the number of
        // lines.
        for (IndexChip *chip : page->indexChips())
            lines.insert(chip->y());
        QVERIFY(lines.size() > 5);
        // No chip may stick out of its container on the right, which would mean that the wrapping
        // ignored the width.
        for (IndexChip *chip : page->indexChips())
            QVERIFY(chip->geometry().right() <= chip->parentWidget()->width());
    }

    void everyChipJumpsToItsSection() {
        AppFixture app(QSize(1280, 800));
        TermsPrivacyPage *page = openTerms(app);
        QVERIFY(page);
        QScrollBar *bar = page->scrollArea()->verticalScrollBar();
        const int view = page->scrollArea()->viewport()->height();
        // The first jump as the user sees it: 450 ms along an ease-in-out curve.
        {
            // The spy is made before the jump so that it is listening when the jump ends.
            QSignalSpy landed(page, &TermsPrivacyPage::jumpFinished);
            QVERIFY(page->jumpTo(kSections.last().first));
            auto *animation = page->findChild<QVariantAnimation *>();
            // The animation exists as a child of the page while the jump runs, so its length and
            // curve are read before waiting for the landing.
            QVERIFY(animation && page->isJumping());
            QCOMPARE(animation->duration(), TermsPrivacyPage::kJumpMs);
            QCOMPARE(animation->easingCurve().type(), QEasingCurve::InOutCubic);
            QVERIFY(landed.wait(5000));
        }
        // The shortened time comes only after the first jump, which is checked against the real
        // duration; 40 jumps at full length would take about 18 seconds.
        TermsPrivacyPage::setJumpDuration(1);
        // From the end back to the start, so every jump moves the page.
        for (int i = kSections.size() - 1; i >= 0; --i) {
            const QString label = kSections.at(i).first;
            AccordionSection *section = page->section(label);
            QVERIFY2(section, qPrintable(label));
            QSignalSpy landed(page, &TermsPrivacyPage::jumpFinished);
            IndexChip *chip = page->indexChips().at(i);
            chip->setFocus();
            // Odd places use Return and even ones Space, so both keys are shown to work on a
            // focused chip.
            QTest::keyClick(chip, i % 2 ? Qt::Key_Return : Qt::Key_Space);
            // A jump may have nowhere to go if the bar is already at its target. It must still
            // report jumpFinished, and later than this line, because wait() counts only signals
            // that come after it starts.
            QVERIFY(page->isJumping() || bar->value() == page->scrollTargetFor(section));
            QVERIFY2(landed.wait(5000), qPrintable(label));
            QCOMPARE(bar->value(), page->scrollTargetFor(section));
            // Its top at 8 % of the view, unless the page cannot scroll that far.
            if (bar->value() > 0 && bar->value() < bar->maximum())
                QVERIFY2(qAbs(sectionTop(page, section) - qRound(0.08 * view)) <= 1, qPrintable(label));
            else
                QVERIFY(sectionTop(page, section) >= 0 && sectionTop(page, section) < view);
        }
        // An unknown label is refused with false.
        QVERIFY(!page->jumpTo(QStringLiteral("لا يوجد")));
    }

    // A section starts open. One mouse click closes it and one Return opens it again, and each
    // time the body's visibility and the hint must change together with isOpen().
    void hintAndArrowFollowTheState() {
        AppFixture app;
        TermsPrivacyPage *page = openTerms(app);
        AccordionSection *section = page->section(QStringLiteral("محتوى التدريس"));
        QVERIFY(section->isOpen());
        QVERIFY(section->bodyLabel()->isVisible());
        QCOMPARE(section->hintLabel()->text(), AccordionSection::kHintOpen);
        AppFixture::click(section->headerButton());
        QVERIFY(!section->isOpen());
        QVERIFY(!section->bodyLabel()->isVisible());
        QCOMPARE(section->hintLabel()->text(), AccordionSection::kHintClosed);
        section->headerButton()->setFocus();
        QTest::keyClick(section->headerButton(), Qt::Key_Return);
        QVERIFY(section->isOpen());
        QCOMPARE(section->hintLabel()->text(), AccordionSection::kHintOpen);
    }

    void copyingASectionCopiesItsWholeBody() {
        AppFixture app(QSize(420, 800));
        TermsPrivacyPage *page = openTerms(app);
        // Loaded apart from the page, so the copied text is compared with the document itself and
        // not with what the page shows.
        const LegalDocument shipped = LegalDocument::arabic();
        // The last section: far below the view, and the copy takes all of it regardless.
        AccordionSection *section = page->sections().last();
        // Cleared first, so text left by an earlier copy cannot pass for this one.
        QGuiApplication::clipboard()->clear();
        QTest::keyClick(section->copyButton(), Qt::Key_Space);
        QCOMPARE(QGuiApplication::clipboard()->text(), shipped.sections().last().body);
        // The blank line between paragraphs must survive the copy.
        QVERIFY(QGuiApplication::clipboard()->text().contains(QStringLiteral("\n\n"))); // every paragraph
        QCOMPARE(BottomMessageBar::visibleMessages(app.root()), QStringList{AccordionSection::kCopied});
    }

    void contactChipsCopyTheSettings() {
        TestServer::Fault settings;
        settings.path = QStringLiteral("/settings");
        settings.status = 200;
        settings.body = Json{{"email", "help@example.org"}, {"phone", "+962791234567"}};
        // A fault with status 200 is simply a prepared answer. It is added before the page opens
        // so that the page's request for the settings finds it.
        m_server->addFault(settings);
        AppFixture app;
        TermsPrivacyPage *page = openTerms(app);
        QCOMPARE(page->copyChips().size(), 2);
        CopyChip *email = page->copyChips().at(0);
        CopyChip *phone = page->copyChips().at(1);
        // The address comes with the server's answer and may be late, so it is polled. The phone
        // comes in the same answer and can be checked at once.
        QTRY_COMPARE_WITH_TIMEOUT(email->value(), QStringLiteral("help@example.org"), 5000);
        QCOMPARE(phone->value(), QStringLiteral("+962791234567"));
        QCOMPARE(email->text(), TermsPrivacyPage::kCopyEmail);
        QCOMPARE(phone->text(), TermsPrivacyPage::kCopyPhone);
        AppFixture::click(email);
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("help@example.org"));
        QCOMPARE(BottomMessageBar::visibleMessages(app.root()),
                 QStringList{QStringLiteral("تم النسخ: help@example.org")});
        phone->setFocus();
        QTest::keyClick(phone, Qt::Key_Return);
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("+962791234567"));
        // The list holds just the newer text, so a second copy replaces the first message even
        // though that one had a minute to run.
        QCOMPARE(BottomMessageBar::visibleMessages(app.root()),
                 QStringList{QStringLiteral("تم النسخ: +962791234567")});
    }

    // Opens the search by shortcut, steps forward and back through the matches, then makes the
    // search fail and closes it.
    void searchMarksAndSteps() {
        AppFixture app;
        TermsPrivacyPage *page = openTerms(app);
        page->scrollArea()->setFocus();
        QTest::keyClick(page->scrollArea(), Qt::Key_F, Qt::ControlModifier);
        QVERIFY(page->searchField()->isVisible());
        QVERIFY(page->searchField()->hasFocus());
        // A word of two sections only, one of them closed: the match opens it.
        AccordionSection *storage = page->section(QStringLiteral("موقع تخزين المعلومات"));
        AppFixture::click(storage->headerButton());
        QVERIFY(!storage->isOpen());
        // Inserted as text, because keyClicks() passes each character through Latin-1 and cannot
        // type Arabic.
        page->searchField()->insert(QStringLiteral("مخزن"));
        // Counted from the section bodies, so a change in the wording does not break the test as
        // long as two matches remain to step between.
        int expected = 0;
        for (AccordionSection *section : page->sections())
            expected += int(section->body().count(QStringLiteral("مخزن")));
        QVERIFY(expected >= 2);
        QCOMPARE(page->matchCount(), expected);
        // The match index starts at 0 while the counter shown to the user starts at 1.
        QCOMPARE(page->currentMatch(), 0);
        QCOMPARE(page->searchCount()->text(), QStringLiteral("1 من %1").arg(expected));
        // Return goes to the next match and Shift+Return back to the one before, which leads from
        // 0 to 1 and to 0 again.
        QTest::keyClick(page->searchField(), Qt::Key_Return);
        QCOMPARE(page->currentMatch(), 1);
        QTest::keyClick(page->searchField(), Qt::Key_Return, Qt::ShiftModifier);
        QCOMPARE(page->currentMatch(), 0);
        QVERIFY(storage->isOpen()); // its body holds the first match
        // Matches are marked by a background colour in the label's markup, so the markup tells
        // whether the marking is there.
        QVERIFY(storage->bodyLabel()->text().contains(QStringLiteral("background-color")));

        // The letters are added to the word already in the field, and no section contains the two
        // joined.
        QTest::keyClicks(page->searchField(), QStringLiteral("zzz"));
        QCOMPARE(page->matchCount(), 0);
        QCOMPARE(page->searchCount()->text(), TermsPrivacyPage::kNoMatches);
        // Closing the search must also take the marks out of the bodies, not just hide the field.
        QTest::keyClick(page->searchField(), Qt::Key_Escape);
        QVERIFY(!page->searchField()->isVisible());
        QVERIFY(!storage->bodyLabel()->text().contains(QStringLiteral("background-color")));
    }
};

// The test class is declared in this source file, so the generated moc file has to be included at
// its end.
QTEST_MAIN(TestTerms)
#include "tst_terms.moc"
