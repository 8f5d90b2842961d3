/*
 * Drives the shared widgets with mouse, key and focus events and compares the state they report
 * afterwards. Each test slot builds its own widgets, or an AppFixture that opens a route, so tests
 * share only process-wide settings such as the server's base address and Qt's translations. Two
 * tests are data-driven and run once per row of the matching _data slot. Whatever arrives through
 * the event loop, such as a failed download, a hover, a scale or a focus change, is polled with a
 * timeout instead of being read once.
 */
#include "core/api/server_config.h"
#include "core/localization/locale_service.h"
#include "core/routes/route_arguments.h"
#include "core/routes/route_names.h"
#include "core/routes/route_registry.h"
#include "core/widgets/app_network_image.h"
#include "core/widgets/clear_text_action.h"
#include "core/widgets/custom_button.h"
#include "core/widgets/custom_text_field.h"
#include "core/widgets/hover_scale_handler.h"
#include "core/widgets/input_filters.h"
#include "core/widgets/picture_chooser.h"
#include "core/widgets/success_screen.h"
#include "features/purchase/widgets/receipt_chooser.h"
#include "ui/app_fixture.h"

#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QEnterEvent>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtTest>

namespace {

// One UTF-16 unit between U+0600 and U+06FF is enough, so a label that mixes Arabic with
// punctuation or a shortcut mark passes. An empty text gives false, because any_of over nothing is
// false.
bool isArabic(const QString &text) {
    return std::any_of(text.cbegin(), text.cend(),
                       [](QChar c) { return c.unicode() >= 0x0600 && c.unicode() <= 0x06FF; });
}

} // namespace

class TestCommonControls : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Qt Test calls this once before the first test, so the process-wide setup is done before any
    // widget exists.
    void initTestCase() { AppFixture::initProcess(); }

    // Loading has to win over every route to the action tried here: mouse, keyboard, click() and
    // setEnabled(true). The counter proves it, as a disabled look alone would not show that the
    // action stayed unrun.
    void buttonWhileLoadingIgnoresClicks() {
        int pressed = 0;
        CustomButton button(QStringLiteral("تسجيل الدخول"), [&] { ++pressed; });
        button.resize(300, 56);
        button.show();
        QVERIFY(QTest::qWaitForWindowExposed(&button));

        button.setLoading(true);
        QVERIFY(!button.isEnabled());
        QTest::mouseClick(&button, Qt::LeftButton);
        QTest::keyClick(&button, Qt::Key_Return);
        button.click(); // even a programmatic click
        // Someone enabling it from outside does not bring the action back while loading.
        button.setEnabled(true);
        QVERIFY(!button.isEnabled());
        QCOMPARE(pressed, 0);

        // Ending the load restores the button without another setEnabled call. The count then goes
        // from 0 to exactly 1, so presses made during loading were dropped, not queued.
        button.setLoading(false);
        QVERIFY(button.isEnabled());
        QTest::mouseClick(&button, Qt::LeftButton);
        QCOMPARE(pressed, 1);

        // With an empty action there is nothing to run, so the button is disabled although it is
        // not loading.
        button.setAction({});
        QVERIFY(!button.isEnabled());
    }

    void pictureAddressRule_data() {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("loaded");
        QTest::newRow("absolute http") << "http://cdn.example.com/a.png"
                                       << "http://cdn.example.com/a.png";
        QTest::newRow("absolute https") << "https://cdn.example.com/b.jpg"
                                        << "https://cdn.example.com/b.jpg";
        // Relative addresses are joined to the base with exactly one slash, whether or not they
        // begin with one.
        QTest::newRow("bare file name") << "photo.png"
                                        << "http://127.0.0.1:8765/photo.png";
        QTest::newRow("server path") << "/uploads/x.png"
                                     << "http://127.0.0.1:8765/uploads/x.png";
        QTest::newRow("server path without slash") << "uploads/x.png"
                                                   << "http://127.0.0.1:8765/uploads/x.png";
        // An empty address must not turn into the bare base address, which would point at the
        // server's root.
        QTest::newRow("empty stays empty") << ""
                                           << "";
    }

    void pictureAddressRule() {
        QFETCH(QString, address);
        QFETCH(QString, loaded);
        // The base ends in a slash here, so plain concatenation would give "8765//uploads/x.png"
        // for the server path row. The setting is static and outlives this test.
        QVERIFY(ServerConfig::setBaseUrl(QStringLiteral("http://127.0.0.1:8765/")));
        QCOMPARE(AppNetworkImage::resolveAddress(address), loaded);
    }

    void failedPictureIcon_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("circle");
        QTest::addColumn<QString>("address");
        // Expected icon size: widths 30 and 39 give 16, widths 80 and 120 give 24, whatever the
        // shape. The switch therefore lies above 39 and no higher than 80.
        QTest::addColumn<int>("iconSize");
        // Port 9 on the loopback refuses at once.
        QTest::newRow("circle 30 wide") << 30 << true << "http://127.0.0.1:9/none.png" << 16;
        QTest::newRow("rectangle 39 wide") << 39 << false << "http://127.0.0.1:9/none.png" << 16;
        QTest::newRow("rectangle 120 wide") << 120 << false << "http://127.0.0.1:9/none.png" << 24;
        // No address at all must also end in Failed, or the widget would wait for a picture that
        // cannot come.
        QTest::newRow("empty address") << 80 << false << "" << 24;
    }

    void failedPictureIcon() {
        QFETCH(int, width);
        QFETCH(bool, circle);
        QFETCH(QString, address);
        QFETCH(int, iconSize);
        AppNetworkImage image(address);
        image.setImageWidth(width);
        image.setImageHeight(width);
        if (circle) image.setShape(AppNetworkImage::Shape::Circle);
        image.show();
        // The refusal is reported through the event loop, so the state is polled; reading it once
        // right after show() could still find the picture loading.
        QTRY_COMPARE_WITH_TIMEOUT(image.state(), AppNetworkImage::State::Failed, 10000);
        QCOMPARE(image.failureIconSize(), iconSize);
        // grab() renders the widget into a pixmap, which runs the painting of the failed state
        // once. Only a non-null result is checked, not the pixels.
        QVERIFY(!image.grab().isNull());
    }

    // Opened without arguments, the route has to fill in title, sentence and button text from its
    // defaults, and the button stays enabled although no action was given.
    void successRouteDefaults() {
        AppFixture app({800, 700});
        Page *page = app.open(Routes::success);
        QVERIFY(qobject_cast<SuccessScreen *>(page));
        QVERIFY(app.findByText(QStringLiteral("عملية ناجحة")));
        QVERIFY(app.findByText(QStringLiteral("تمت العملية بنجاح")));
        auto *button = app.findByText<CustomButton>(QStringLiteral("الاستمرار"));
        QVERIFY(button);
        QVERIFY(button->isEnabled());
        AppFixture::click(button); // does nothing, and nothing breaks
        QCOMPARE(app.top(), page);
        // The window is 800 wide, so this checks that the button keeps to the screen's maximum
        // width and does not stretch with the page.
        QVERIFY(button->width() <= SuccessScreen::kMaxWidth);
    }

    void successRouteArguments() {
        AppFixture app({800, 700});
        // Filled by the action through a reference, so it must outlive the page that holds the
        // action.
        QWidget *receivedPage = nullptr;
        // Declared as SuccessAction, not auto: QVariant::fromValue stores the static type, and a
        // bare lambda would reach the route as some other type.
        const SuccessAction action = [&](QWidget *page) { receivedPage = page; };
        Page *page =
            app.open(Routes::success, {{QStringLiteral("title"), QStringLiteral("تم التحديث بنجاح!")},
                                       {QStringLiteral("buttonText"), QStringLiteral("العودة")},
                                       {QStringLiteral("onPressed"), QVariant::fromValue(action)}});
        QVERIFY(app.findByText(QStringLiteral("تم التحديث بنجاح!")));
        // The sentence was not among the arguments, so its default stands beside the title and
        // button text that were given.
        QVERIFY(app.findByText(QStringLiteral("تمت العملية بنجاح")));
        AppFixture::click(app.findByText(QStringLiteral("العودة")));
        QCOMPARE(receivedPage, page);

        // An action of another type cannot be run at all; a text of the wrong type is the default.
        QVERIFY_THROWS_EXCEPTION(RouteTypeError, RouteRegistry::generateRoute(
                                                     Routes::success, {{QStringLiteral("onPressed"), 5}}));
        // Has to be registered before the page is opened, because the warning is logged during
        // that call. Qt Test also fails the test if the expected warning never comes, so the
        // fallback must be a reported one.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral(R"("title".*int)")));
        Page *defaults = app.open(Routes::success, {{QStringLiteral("title"), 5}});
        // The search is limited to the new page, so a text in the page opened earlier cannot
        // satisfy it.
        QVERIFY(app.findByText(SuccessScreen::defaultTitle, defaults));
    }

    void formValidatesEveryFieldAndKeepsText() {
        // Parent of both fields: it owns them, and it is what validateAll is given to find them.
        QWidget form;
        auto *name = new CustomTextField(QStringLiteral("الاسم"), QStringLiteral("أدخل اسمك"), &form);
        auto *phone = new CustomTextField(QStringLiteral("رقم الهاتف"), QStringLiteral("7XXXXXXXX"), &form);
        // A validator returns nullopt for a valid text and the message to show otherwise. This one
        // trims first, so a text of spaces counts as empty.
        const auto required = [](const QString &text) -> std::optional<QString> {
            if (text.trimmed().isEmpty()) return QStringLiteral("هذا الحقل مطلوب");
            return std::nullopt;
        };
        name->setValidator(required);
        // Counts characters only: "0791" has 4 and fails, "0791234567" has 10 and passes.
        phone->setValidator([](const QString &text) -> std::optional<QString> {
            if (text.size() < 9) return QStringLiteral("رقم الهاتف غير صحيح");
            return std::nullopt;
        });
        phone->setText(QStringLiteral("0791"));

        // Both messages are expected after a single call, so validation must not stop at the first
        // invalid field. The phone text also has to survive its own failure.
        QVERIFY(!CustomTextField::validateAll(&form));
        QCOMPARE(name->errorText(), QStringLiteral("هذا الحقل مطلوب"));
        QCOMPARE(phone->errorText(), QStringLiteral("رقم الهاتف غير صحيح"));
        QCOMPARE(phone->text(), QStringLiteral("0791"));
        // The failure is also set as a dynamic property on the inner line edit, not just kept in
        // the wrapping field.
        QCOMPARE(phone->lineEdit()->property("error").toBool(), true);

        // Validating again with good texts must clear the earlier errors, not only return true.
        name->setText(QStringLiteral("سارة"));
        phone->setText(QStringLiteral("0791234567"));
        QVERIFY(CustomTextField::validateAll(&form));
        QVERIFY(!name->hasError());
        QVERIFY(!phone->hasError());
    }

    void inputFiltersRewriteWhatIsTyped() {
        CustomTextField field(QStringLiteral("رقم الهاتف"), QStringLiteral("7XXXXXXXX"));
        // The order matters. The inserted text holds 12 digits, 079123456789, once Arabic digits
        // are converted and the dash and spaces dropped; the limit then keeps 0791234567. With the
        // limit first, the dash and spaces would use up places and only 07912345 would remain.
        field.setInputFilters({new InputFilters::DigitsOnly, new InputFilters::LengthLimit(10)});
        field.lineEdit()->insert(QStringLiteral("٠٧٩-123 45678 9"));
        QCOMPARE(field.text(), QStringLiteral("0791234567"));
        field.lineEdit()->clear();
        // keyClicks sends one key at a time, so the filters run on each keystroke: the "a" is
        // dropped and the 9 after it still lands, giving 079.
        QTest::keyClicks(field.lineEdit(), QStringLiteral("07a9"));
        QCOMPARE(field.text(), QStringLiteral("079"));
    }

    void hoverGrowsAndClickRuns() {
        QWidget parent;
        parent.resize(300, 200);
        auto *card = new QLabel(QStringLiteral("بطاقة"));
        int clicks = 0;
        auto *handler = new HoverScaleHandler(
            card, [&] { ++clicks; }, &parent);
        // Covers x 50 to 249 and y 50 to 149 of the parent, so the point (150, 100) used below is
        // inside and (5, 5) is outside.
        handler->setGeometry(50, 50, 200, 100);
        parent.show();
        QVERIFY(QTest::qWaitForWindowExposed(&parent));

        QTest::mouseMove(&parent, QPoint(150, 100));
        QTRY_VERIFY_WITH_TIMEOUT(handler->isHovered(), 10000);
        QCOMPARE(handler->cursor().shape(), Qt::PointingHandCursor);
        QTRY_COMPARE_WITH_TIMEOUT(handler->currentScale(), HoverScaleHandler::kHoverScale, 10000);
        QCOMPARE(handler->geometry(), QRect(50, 50, 200, 100)); // neighbours do not move

        // The click goes to the card inside, not to the handler itself, and must still run the
        // handler's action once.
        QTest::mouseClick(card, Qt::LeftButton);
        QCOMPARE(clicks, 1);

        QTest::mouseMove(&parent, QPoint(5, 5));
        QTRY_VERIFY_WITH_TIMEOUT(!handler->isHovered(), 10000);
        QTRY_COMPARE_WITH_TIMEOUT(handler->currentScale(), 1.0, 10000);
        // Back at scale 1.0 no graphics effect may remain on the handler.
        QVERIFY(!handler->graphicsEffect());
    }

    // A handler at its container's edge keeps its grown child and its focus ring inside itself
    // (the container cuts off whatever spills over), with the ring round the child, not on it.
    void growthAndRingKeptInsideAtTheEdge() {
        QWidget parent;
        parent.resize(300, 120);
        auto *field = new QLineEdit(&parent);
        field->setGeometry(0, 0, 100, 30);
        auto *pill = new QWidget;
        pill->setFixedSize(110, 48);
        auto *handler = new HoverScaleHandler(
            pill, [] {}, &parent);
        // Set before sizeHint() is read, so the hint can include the room that growth needs.
        handler->keepGrowthInside(24);
        handler->resize(handler->sizeHint());
        // Flush in the bottom right corner, where anything drawn beyond the handler's rectangle
        // would be clipped by the parent.
        handler->move(parent.width() - handler->width(), parent.height() - handler->height());
        parent.show();
        QVERIFY(QTest::qWaitForWindowExposed(&parent));

        const QRectF whole(handler->rect());
        // Scales a rectangle about the handler's centre, as the hover does: each corner moves away
        // from the centre by the factor. At a factor of 1.1, a corner 50 left of the centre would
        // land 55 left of it.
        const auto grown = [&whole](const QRectF &r) {
            const QPointF centre = whole.center();
            return QRectF(centre + (r.topLeft() - centre) * HoverScaleHandler::kHoverScale,
                          r.size() * HoverScaleHandler::kHoverScale);
        };
        QVERIFY(whole.contains(grown(QRectF(pill->geometry()))));

        // Key focus needs an active window. Focus starts in the field, so Tab moves on to the
        // handler, which was created after it.
        QApplication::setActiveWindow(&parent);
        field->setFocus();
        QTest::keyClick(field, Qt::Key_Tab);
        QTRY_VERIFY(handler->hasFocus());
        QVERIFY(handler->focusRing() && handler->focusRing()->isVisible());
        // The ring runs this far inside the handler's edges. It must stay inside even when grown,
        // and still enclose the pill after being shrunk by 2 more on each side, so the two never
        // touch.
        const int inset = handler->ringInset();
        const QRectF ring = whole.adjusted(inset, inset, -inset, -inset);
        QVERIFY(whole.contains(grown(ring)));
        QVERIFY(ring.adjusted(2, 2, -2, -2).contains(QRectF(pill->geometry())));
    }

    // The field's clear button shows while there is text and empties the field as typing would.
    void clearButtonEmptiesTheField() {
        QWidget parent;
        auto *edit = new QLineEdit(&parent);
        edit->resize(240, 40);
        ClearTextAction::install(edit);
        parent.show();
        QVERIFY(QTest::qWaitForWindowExposed(&parent));
        // The button is found as a child of the line edit; finding exactly one shows that install
        // adds a single button.
        const QList<QToolButton *> buttons = edit->findChildren<QToolButton *>();
        QCOMPARE(buttons.size(), 1);
        QToolButton *clear = buttons.first();
        QVERIFY(!clear->isVisible());

        QTest::keyClicks(edit, QStringLiteral("math"));
        QTRY_VERIFY(clear->isVisible());
        // textEdited is emitted for user edits but not for setText, so one signal shows that the
        // button empties the field the way typing would. The spy is created after the four typed
        // letters, which therefore do not count.
        QSignalSpy edited(edit, &QLineEdit::textEdited);
        QTest::mouseClick(clear, Qt::LeftButton);
        QVERIFY(edit->text().isEmpty());
        QCOMPARE(edited.size(), 1);
        QTRY_VERIFY(!clear->isVisible());
    }

    // A card with an action is a button to a screen reader, named by what it shows, pressed
    // through its press action, reached with Tab and then ringed; one without an action is not.
    void clickableCardIsAnAccessibleButton() {
        QWidget parent;
        parent.resize(300, 200);
        auto *field = new QLineEdit(&parent);
        auto *card = new QWidget;
        auto *layout = new QVBoxLayout(card);
        layout->addWidget(new QLabel(QStringLiteral("المكتبة")));
        layout->addWidget(new QLabel(QStringLiteral("ملخصات وأوراق عمل")));
        int clicks = 0;
        auto *handler = new HoverScaleHandler(
            card, [&] { ++clicks; }, &parent);
        handler->setGeometry(50, 50, 200, 100);
        // An empty action makes this one decorative: it has the same class but must not report the
        // button role.
        auto *plain = new HoverScaleHandler(new QLabel(QStringLiteral("زخرفة")), {}, &parent);
        parent.show();
        QVERIFY(QTest::qWaitForWindowExposed(&parent));

        // Qt keeps and owns the returned interface, so it is not deleted here and can be asked
        // again after the name changes.
        QAccessibleInterface *button = QAccessible::queryAccessibleInterface(handler);
        QVERIFY(button);
        QCOMPARE(button->role(), QAccessible::Button);
        QCOMPARE(button->text(QAccessible::Name), QStringLiteral("المكتبة ملخصات وأوراق عمل"));
        QVERIFY(button->actionInterface());
        QVERIFY(button->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()));
        button->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QCOMPARE(clicks, 1);
        // A name set explicitly wins over the one joined from the labels, and the interface
        // obtained earlier reports it at once.
        handler->setAccessibleName(QStringLiteral("افتح المكتبة"));
        QCOMPARE(button->text(QAccessible::Name), QStringLiteral("افتح المكتبة"));
        QVERIFY(QAccessible::queryAccessibleInterface(plain)->role() != QAccessible::Button);

        QApplication::setActiveWindow(&parent);
        field->setFocus();
        QTest::keyClick(field, Qt::Key_Tab);
        QTRY_VERIFY(handler->hasFocus());
        QVERIFY(handler->focusRing() && handler->focusRing()->isVisible());
        // Without keepGrowthInside the ring covers the handler's whole rectangle.
        QCOMPARE(handler->focusRing()->geometry(), handler->rect());
        // Space and Return each press once, which takes the count from 1, left by the accessible
        // action, to 3.
        QTest::keyClick(handler, Qt::Key_Space);
        QTest::keyClick(handler, Qt::Key_Return);
        QCOMPARE(clicks, 3);
        field->setFocus();
        // The ring must be gone as soon as focus leaves, so this is checked without polling.
        QVERIFY(!handler->focusRing());
    }
    // Qt's own file dialog (a receipt, a photo) reads in Arabic: its buttons, its labels and its
    // filter, which shows its name without the patterns.
    void fileDialogReadsArabic() {
        // Must come before the dialog is built, so that its texts are looked up with the
        // translations in place.
        QVERIFY(LocaleService::installQtTranslations() >= 1);
        std::unique_ptr<QFileDialog> dialog(
            PictureChooser::makeDialog(nullptr, ReceiptChooser::kDialogTitle, ReceiptChooser::kFilter));
        // Set before show(): a native dialog would have no Qt buttons, labels or combo box for
        // findChild to return.
        dialog->setOption(QFileDialog::DontUseNativeDialog);
        dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
        auto *buttons = dialog->findChild<QDialogButtonBox *>();
        QVERIFY(buttons);
        QVERIFY(!buttons->buttons().isEmpty());
        for (QAbstractButton *button : buttons->buttons())
            QVERIFY2(isArabic(button->text()), qPrintable(button->text()));
        // These are the object names of widgets inside Qt's own dialog. The null check after each
        // lookup turns a name that is not found into a failed test instead of a crash.
        for (const char *name : {"lookInLabel", "fileNameLabel", "fileTypeLabel"}) {
            auto *label = dialog->findChild<QLabel *>(QLatin1String(name));
            QVERIFY(label);
            QVERIFY2(isArabic(label->text()), qPrintable(label->text()));
        }
        auto *types = dialog->findChild<QComboBox *>(QStringLiteral("fileTypeCombo"));
        QVERIFY(types);
        QCOMPARE(types->currentText(), QStringLiteral("صور JPG أو PNG"));
        dialog->reject();
    }
};

// Supplies main() with a QApplication. The moc file is included after it because the Q_OBJECT
// class is defined in this source file and not in a header.
QTEST_MAIN(TestCommonControls)
#include "tst_common_controls.moc"
