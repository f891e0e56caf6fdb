#include <QBuffer>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include "controller/userinfo_ctl.h"
#include "demo_login.h"
#include "pages/uc/avatar.h"
#include "pages/uc/avatar_change.h"
#include "pages/uc/crop_image.h"
#include "test_zhishu_support.h"

using namespace Qt::StringLiterals;

namespace {

const QByteArray uploadPath = "/api/usercenter/update/avatar";
const QByteArray profilePath = "/api/usercenter/profile";

// Each pixel tells where it is: red and green the low bytes of x and y, blue their high bits.
QImage positionCoded(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgb(x & 0xFF, y & 0xFF, ((x >> 8) << 4) | (y >> 8)));
    return image;
}

QPoint positionOf(QRgb pixel) {
    return {qRed(pixel) | ((qBlue(pixel) >> 4) << 8), qGreen(pixel) | ((qBlue(pixel) & 0xF) << 8)};
}

// Presses at `from` (widget coordinates), moves there in steps, and releases at `from + by`.
void drag(QWidget *widget, QPointF from, QPointF by) {
    const QPoint start = from.toPoint();
    QTest::mousePress(widget, Qt::LeftButton, {}, start);
    for (int step = 1; step <= 4; ++step)
        QTest::mouseMove(widget, start + (by * step / 4).toPoint());
    QTest::mouseRelease(widget, Qt::LeftButton, {}, start + by.toPoint());
}

// The PNG inside a multipart upload body.
QImage uploadedImage(const QByteArray &body) {
    const qsizetype start = body.indexOf("\x89PNG");
    const qsizetype end = body.lastIndexOf("\r\n--");
    return start < 0 || end < start ? QImage() : QImage::fromData(body.mid(start, end - start), "PNG");
}

// A camera's photo: smooth light and shade with a grain no PNG packs away.
QImage photo(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    quint32 grain = 12345;
    for (int y = 0; y < height; ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            grain = grain * 1664525u + 1013904223u;
            const int noise = int(grain >> 27);  // 0..31
            line[x] = qRgb((x * 200 / width) + noise, (y * 200 / height) + noise, 120 + noise);
        }
    }
    return image;
}

QByteArray png(const QImage &image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

}  // namespace

class TestAvatarCrop : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init() {
        responder_ = std::make_unique<TestResponder>();
        bench_ = std::make_unique<ZhishuTestBench>(responder_->baseUrl());
    }
    void cleanup() {
        Avatar::setImageHostForTesting({});
        if (const ImageChooser *chooser = Registry::tryFind<ImageChooser>())
            Registry::remove(*chooser);
        bench_.reset();
        responder_.reset();
    }

    void frameStartsAtTheUsualSquareWithinTheImage_data() {
        QTest::addColumn<QSize>("image");
        QTest::addColumn<QRect>("frame");
        QTest::newRow("large") << QSize(800, 600) << QRect(200, 200, 300, 300);
        QTest::newRow("cuts the square") << QSize(400, 300) << QRect(200, 200, 200, 100);
        QTest::newRow("smaller than its corner") << QSize(150, 120) << QRect(0, 0, 150, 120);
        QTest::newRow("cuts it thinner than a frame may be") << QSize(205, 600) << QRect(0, 0, 205, 600);
    }
    void frameStartsAtTheUsualSquareWithinTheImage() {
        QFETCH(QSize, image);
        QFETCH(QRect, frame);
        QCOMPARE(CropArea(positionCoded(image.width(), image.height())).frame(), frame);
    }

    // Moved by its inside, resized by a corner and by one edge alone (no fixed ratio), held inside
    // the image; the PNG is exactly the frame's pixels.
    void dragsShapeTheFrameAndTheCutFollowsIt() {
        auto *page = new CropImage(positionCoded(1000, 800));
        bench_->navigator().push(page);
        CropArea &area = page->area();
        QVERIFY(QTest::qWaitForWindowExposed(bench_->window()));
        const qreal scale = area.imageArea().width() / 1000;
        QVERIFY(scale > 0.3);
        const auto at = [&](QPointF imagePoint) { return area.imageArea().topLeft() + imagePoint * scale; };

        drag(&area, at({350, 350}), QPointF(100, 50) * scale);
        QCOMPARE(area.frame(), QRect(300, 250, 300, 300));
        drag(&area, at({600, 550}), QPointF(150, 50) * scale);  // bottom-right corner
        QCOMPARE(area.frame(), QRect(300, 250, 450, 350));
        drag(&area, at({300, 400}), QPointF(-100, 0) * scale);  // left edge only
        QCOMPARE(area.frame(), QRect(200, 250, 550, 350));
        drag(&area, at({400, 400}), QPointF(900, 900) * scale);  // pushed past the corner of the image
        QCOMPARE(area.frame(), QRect(450, 450, 550, 350));
        drag(&area, at({450, 450}), QPointF(540, 340) * scale);  // top-left corner onto the opposite one
        QCOMPARE(area.frame(), QRect(990, 790, 10, 10));
        drag(&area, at({990, 790}), QPointF(-890, -690) * scale);
        QCOMPARE(area.frame(), QRect(100, 100, 900, 700));

        const QImage cut = area.cropped();
        QCOMPARE(cut.size(), QSize(900, 700));
        QCOMPARE(positionOf(cut.pixel(0, 0)), QPoint(100, 100));
        QCOMPARE(positionOf(cut.pixel(899, 699)), QPoint(999, 799));
        // What is sent is that cut scaled down to at most 512 a side, keeping its shape.
        QCOMPARE(QImage::fromData(page->croppedPng(), "PNG").size(), QSize(512, 398));
    }

    // "确认" sends the cut as PNG, once however often it is tapped, reloads the user and closes
    // the page.
    void confirmUploadsTheCutReloadsTheUserAndCloses() {
        responder_->replyEnvelopeFor(uploadPath, R"({"code":200,"data":"/avatar/7.png"})");
        responder_->replyEnvelopeFor(profilePath, R"({"code":200,"data":{"id":7,"telephone":"13800138000","avatar":"/avatar/7.png"}})");
        responder_->answerAfter(100);
        auto *page = new CropImage(positionCoded(640, 480));
        bench_->navigator().push(page);
        auto *confirm = page->findChild<QPushButton *>(u"cropConfirm"_s);
        QTest::mouseClick(confirm, Qt::LeftButton);
        QTest::mouseClick(confirm, Qt::LeftButton);  // a second tap while the first is out
        QTRY_COMPARE(responder_->count(profilePath), 1);
        QCOMPARE(responder_->count(uploadPath), 1);
        const TestResponder::Request upload = responder_->requestsTo(uploadPath).value(0);
        QCOMPARE(upload.method, QByteArray("POST"));
        QVERIFY(upload.body.contains("Content-Type: image/png"));
        const QImage sent = uploadedImage(upload.body);
        QCOMPARE(sent.size(), QSize(300, 280));
        QCOMPARE(positionOf(sent.pixel(0, 0)), QPoint(200, 200));
        QCOMPARE(bench_->navigator().depth(), 1);
        QTRY_COMPARE(Registry::find<UserInfoController>().user().avatar, u"/avatar/7.png"_s);
    }

    // A refused upload keeps the page, and "确认" can be tapped again.
    void aRefusedUploadKeepsThePage() {
        responder_->replyEnvelopeFor(uploadPath, R"({"code":400,"message":"图片过大"})");
        auto *page = new CropImage(positionCoded(640, 480));
        bench_->navigator().push(page);
        QTest::mouseClick(page->findChild<QPushButton *>(u"cropConfirm"_s), Qt::LeftButton);
        QTRY_COMPARE(bench_->toasts(), QStringList{u"图片过大"_s});
        QCOMPARE(bench_->navigator().topPage(), page);
        QCOMPARE(responder_->count(profilePath), 0);
        QTest::mouseClick(page->findChild<QPushButton *>(u"cropConfirm"_s), Qt::LeftButton);
        QTRY_COMPARE(responder_->count(uploadPath), 2);
    }

    // Closing the page while the upload is out: the reply is dropped, so neither the user reload
    // nor a second close (of the page below) follows.
    void closingDuringTheUploadDropsItsReply() {
        responder_->answerAfter(300);
        QPointer<QWidget> below = new QLabel(u"below"_s);
        bench_->navigator().push(below);
        auto *page = new CropImage(positionCoded(640, 480));
        bench_->navigator().push(page);
        QTest::mouseClick(page->findChild<QPushButton *>(u"cropConfirm"_s), Qt::LeftButton);
        QTRY_COMPARE(responder_->count(uploadPath), 1);
        bench_->navigator().back();
        QTest::qWait(600);
        QVERIFY(below);
        QCOMPARE(bench_->navigator().topPage(), below.get());
        QCOMPARE(responder_->count(profilePath), 0);
    }

    // No file, or one that is no image: no page and no request.
    void choosingNoImageChangesNothing_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("opens");
        QTest::newRow("nothing chosen") << QByteArray() << false;
        QTest::newRow("not an image") << QByteArray("just text") << false;
        QTest::newRow("an image") << QByteArray("png") << true;
    }
    void choosingNoImageChangesNothing() {
        QFETCH(QByteArray, content);
        QFETCH(bool, opens);
        QTemporaryDir dir;
        QString path;
        if (!content.isEmpty()) {
            path = dir.filePath(u"chosen"_s);
            if (content == "png")
                QVERIFY(QIcon(u":/images/product1.svg"_s).pixmap(800, 600).save(path, "PNG"));
            else {
                QFile file(path);
                QVERIFY(file.open(QIODevice::WriteOnly));
                file.write(content);
            }
        }
        Registry::put(std::make_unique<ImageChooser>(ImageChooser{[path](QWidget *) { return path; }}));
        QWidget *before = bench_->navigator().topPage();
        startAvatarChange(before);
        auto *crop = qobject_cast<CropImage *>(bench_->navigator().topPage());
        QCOMPARE(crop != nullptr, opens);
        if (crop) {
            QCOMPARE(crop->area().cropped().size(), QSize(300, 300));
            saveScreenshot(bench_->window(), u"uc_crop"_s);
        } else
            QCOMPARE(bench_->navigator().topPage(), before);
        QTest::qWait(50);
        QVERIFY(responder_->requests.isEmpty());
    }

    // A photo of 8000 × 6000 is read at 4096 × 3072; a cut of nearly all of it goes to the real
    // server at 512 a side, is taken, and is drawn from the image host.
    void aPhotosCutUploadsToTheServer() {
        QTemporaryDir dir;
        const QString path = dir.filePath(u"photo.jpg"_s);
        QVERIFY(photo(8000, 6000).save(path, "JPEG", 90));
        TestServices services;
        logInDemoUser(services);
        Registry::put(std::make_unique<ImageChooser>(ImageChooser{[path](QWidget *) { return path; }}));
        startAvatarChange(bench_->navigator().topPage());
        auto *page = qobject_cast<CropImage *>(bench_->navigator().topPage());
        QVERIFY(page);
        CropArea &area = page->area();
        QCOMPARE(area.imageSize(), QSize(4096, 3072));
        QVERIFY(QTest::qWaitForWindowExposed(bench_->window()));
        const qreal scale = area.imageArea().width() / 4096;
        const QPointF corner = area.imageArea().topLeft() + QPointF(500, 500) * scale;
        drag(&area, corner, QPointF(4000, 3000) * scale);  // past the image's corner
        QCOMPARE(area.frame(), QRect(200, 200, 3896, 2872));

        auto &users = Registry::find<UserInfoController>();
        const QString before = users.user().avatar;
        QTest::mouseClick(page->findChild<QPushButton *>(u"cropConfirm"_s), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(users.user().avatar != before, 30000);
        QVERIFY2(bench_->toasts().isEmpty(), qPrintable(bench_->toasts().join(u'|')));
        QCOMPARE(bench_->navigator().depth(), 1);

        Avatar::setImageHostForTesting(QString::fromStdString(services.server().baseUrl()));
        Avatar avatar(users.user().avatar, 60, 60);
        QSignalSpy loaded(&avatar, &Avatar::loaded);
        QVERIFY(loaded.wait(10000));
        QCOMPARE(avatar.image().size(), QSize(512, 377));
    }

    // The image host's file is drawn only up to 4096 pixels a side; a larger one is not decoded.
    void avatarsLargerThanTheLimitAreNotDecoded_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QSize>("decoded");
        QTest::newRow("4096 wide") << png(QImage(4096, 2, QImage::Format_RGB32)) << QSize(4096, 2);
        QTest::newRow("4096 high") << png(QImage(2, 4096, QImage::Format_RGB32)) << QSize(2, 4096);
        QTest::newRow("4097 wide") << png(QImage(4097, 2, QImage::Format_RGB32)) << QSize();
        QTest::newRow("4097 high") << png(QImage(2, 4097, QImage::Format_RGB32)) << QSize();
        QTest::newRow("no image") << QByteArray("<html>") << QSize();
    }
    void avatarsLargerThanTheLimitAreNotDecoded() {
        QFETCH(QByteArray, bytes);
        QFETCH(QSize, decoded);
        QCOMPARE(Avatar::decode(bytes).size(), decoded.isValid() ? decoded : QSize(0, 0));
    }

private:
    std::unique_ptr<TestResponder> responder_;
    std::unique_ptr<ZhishuTestBench> bench_;
};

QTEST_MAIN(TestAvatarCrop)
#include "test_avatar_crop.moc"
