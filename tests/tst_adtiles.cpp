// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/testsupport.h"
#include "ui/adimageguard.h"
#include "ui/kelto.h"

#include <QBuffer>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QImageWriter>
#include <QLabel>
#include <QMovie>
#include <QPushButton>
#include <QSet>
#include <QUrl>
#include <QtTest>

namespace {

const QRgb red = qRgb(255, 0, 0);
const QRgb green = qRgb(0, 255, 0);
const QRgb blue = qRgb(0, 0, 255);
const QRgb white = qRgb(255, 255, 255);

// Every scheme a link of these tests can end up with, so nothing reaches a real opener.
const char *const caughtSchemes[] = {
        "http", "https",           "file",     "", "ftp", "mailto", "javascript",
        "c",    "www.example.com", "localhost"};

class UrlCatcher : public QObject
{
    Q_OBJECT

public:
    QList<QUrl> urls;

public slots:
    void open(const QUrl &url) { urls << url; }
};

QImage quadrants(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const bool right = x >= width / 2;
            const bool bottom = y >= height / 2;
            image.setPixel(x, y, bottom ? (right ? white : blue) : (right ? green : red));
        }
    }
    return image;
}

QByteArray encoded(const QImage &image, const char *format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    if (qstrcmp(format, "jpeg") == 0)
        writer.setQuality(100);
    writer.write(image);
    return bytes;
}

QByteArray monoPng(int width, int height)
{
    QImage image(width, height, QImage::Format_Mono);
    image.fill(0);
    return encoded(image, "png");
}

void appendLittleEndian(QByteArray &bytes, quint32 value, int size)
{
    for (int i = 0; i < size; ++i)
        bytes.append(char(value >> (8 * i)));
}

// An animated gif of 1 x 1 pixel frames, alternately red and blue, 50 ms each, looping. Qt
// writes no gif, and written out here it needs no tool on the build machine.
QByteArray gif(int frames, int screenWidth = 1, int screenHeight = 1, int frameWidth = 1,
               int frameHeight = 1, int hundredths = 5)
{
    QByteArray bytes("GIF89a");
    appendLittleEndian(bytes, screenWidth, 2);
    appendLittleEndian(bytes, screenHeight, 2);
    bytes += QByteArray("\x80\x00\x00"
                        "\xff\x00\x00"
                        "\x00\x00\xff",
                        9);
    bytes += QByteArray("\x21\xff\x0bNETSCAPE2.0\x03\x01\x00\x00\x00", 19);
    for (int i = 0; i < frames; ++i) {
        bytes += QByteArray("\x21\xf9\x04\x00", 4);
        appendLittleEndian(bytes, hundredths, 2);
        bytes += QByteArray("\x00\x00", 2);
        bytes += '\x2c';
        appendLittleEndian(bytes, 0, 4);
        appendLittleEndian(bytes, frameWidth, 2);
        appendLittleEndian(bytes, frameHeight, 2);
        bytes += '\0';
        // LZW: minimum code size 2, one sub-block holding clear, the pixel, end of information.
        bytes += QByteArray("\x02\x02", 2) + char(0x44 | (i % 2) << 3) + QByteArray("\x01\x00", 2);
    }
    bytes += '\x3b';
    return bytes;
}

// A gif whose control block has an empty first sub-block. Qt's decoder then reads the next byte,
// the introducer of a 1 x 1 frame, as the length of more data, and finds the frame of side x side
// that this data holds. The screen of 0 x 0 makes that frame's size the canvas.
QByteArray gifWithHiddenFrame(int side)
{
    QByteArray hidden(34, '\0'); // the rest of the 44 bytes skipped, and an empty sub-block
    hidden += '\x2c';
    appendLittleEndian(hidden, 0, 4);
    appendLittleEndian(hidden, side, 2);
    appendLittleEndian(hidden, side, 2);
    hidden += QByteArray("\x00\x02\x02\x44\x01\x00\x3b", 7);

    QByteArray bytes("GIF89a\0\0\0\0\0\0\0\x21\xf9\0", 16);
    bytes += QByteArray("\x2c\0\0\0\0\x01\0\x01\0\0\x02", 11);
    bytes += char(hidden.size()) + hidden + QByteArray("\0\x3b", 2);
    return bytes;
}

// Header of a 24-bit bitmap; the pixels are left out, so only the header can be read.
QByteArray bmpHeader(int width, int height)
{
    QByteArray bytes("BM");
    appendLittleEndian(bytes, 54 + 3 * width * height, 4);
    appendLittleEndian(bytes, 0, 4);
    appendLittleEndian(bytes, 54, 4);
    appendLittleEndian(bytes, 40, 4);
    appendLittleEndian(bytes, width, 4);
    appendLittleEndian(bytes, height, 4);
    appendLittleEndian(bytes, 1, 2);
    appendLittleEndian(bytes, 24, 2);
    bytes += QByteArray(24, '\0');
    return bytes;
}

QByteArray tga()
{
    return QByteArray("\0\0\x02\0\0\0\0\0\0\0\0\0\x01\0\x01\0\x18\0\0\0\xff", 21);
}
QByteArray svg()
{
    return "<?xml version=\"1.0\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"10\" "
           "height=\"10\"><rect width=\"10\" height=\"10\" fill=\"red\"/></svg>\n";
}

bool writeStoreFile(const QString &name, const QByteArray &bytes)
{
    return QDir().mkpath(QStringLiteral("GG")) && writeFile(QStringLiteral("GG/") + name, bytes);
}

QSet<QRgb> colorsOf(const QImage &image)
{
    QSet<QRgb> colors;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            colors.insert(image.pixel(x, y) | 0xff000000u);
    return colors;
}

bool near(QRgb actual, QRgb expected)
{
    return qAbs(qRed(actual) - qRed(expected)) <= 8 && qAbs(qGreen(actual) - qGreen(expected)) <= 8
           && qAbs(qBlue(actual) - qBlue(expected)) <= 8;
}

} // namespace

class tst_adtiles : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void emptyStore();
    void stills_data();
    void stills();
    void stillWithoutSmoothing();
    void animation_data();
    void animation();
    void animationAfterStillOfSameTile();
    void stillAfterAnimationOfSameTile();
    void ignoredFiles_data();
    void ignoredFiles();
    void emptiedTile_data();
    void emptiedTile();
    void imageGuard_data();
    void imageGuard();

    void eachTileOpensItsOwnLink();
    void linkReadAtClickTime();
    void linkPolicy_data();
    void linkPolicy();

    void benchmarkGifScan_data();
    void benchmarkGifScan();

private:
    QLabel *tile(int k) const { return window->findChild<QLabel *>(QStringLiteral("GG%1").arg(k)); }
    QPushButton *tileButton(int k) const
    {
        return window->findChild<QPushButton *>(QStringLiteral("bt_GG_%1").arg(k));
    }

    TestWorkDir *workDir = nullptr;
    kelto *window = nullptr;
    UrlCatcher catcher;
};

void tst_adtiles::init()
{
    workDir = new TestWorkDir;
    QVERIFY(workDir->isValid());
    for (const char *scheme : caughtSchemes)
        QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), &catcher, "open");
    catcher.urls.clear();
}

void tst_adtiles::cleanup()
{
    for (const char *scheme : caughtSchemes)
        QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
    closeWindow(workDir, window);
}

void tst_adtiles::emptyStore()
{
    QVERIFY(!QFileInfo::exists("GG"));
    window = new kelto;
    QVERIFY2(QFileInfo(workDir->filePath("GG")).isDir(), "no store folder made at start-up");

    QStringList texts;
    for (int k = 1; k <= 9; ++k) {
        texts << tile(k)->text();
        QVERIFY2(tile(k)->pixmap(Qt::ReturnByValue).isNull() && !tile(k)->movie(),
                 qPrintable(QStringLiteral("tile %1 shows a picture").arg(k)));
        tileButton(k)->click();
    }
    const QString forRent = QStringLiteral("广告招租位");
    QCOMPARE(texts,
             (QStringList{QStringLiteral("我要找模特"), forRent, forRent, forRent,
                          QStringLiteral("我要科学上网"), forRent, forRent, forRent, QString()}));
    QCOMPARE(catcher.urls, QVector<QUrl>(9, QUrl("http://www.example.com")).toList());
}

void tst_adtiles::stills_data()
{
    QTest::addColumn<int>("k");
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QList<QRgb>>("corners"); // top left, top right, bottom left, bottom right

    const QByteArray png = encoded(quadrants(100, 100), "png");
    const QList<QRgb> quadrantCorners = {red, green, blue, white};

    QTest::newRow("png as GG1.dat") << 1 << "GG1.dat" << png << quadrantCorners;
    QTest::newRow("jpeg as GG2.dat")
            << 2 << "GG2.dat" << encoded(quadrants(100, 100), "jpeg") << quadrantCorners;
    QTest::newRow("bmp as GG3.dat")
            << 3 << "GG3.dat" << encoded(quadrants(100, 100), "bmp") << quadrantCorners;
    QTest::newRow("GG4 without suffix") << 4 << "GG4" << png << quadrantCorners;
    QTest::newRow("png named GG5.jpg: content decides") << 5 << "GG5.jpg" << png << quadrantCorners;
    QTest::newRow("gif stored as .dat shows its first frame")
            << 6 << "GG6.dat" << gif(2) << QList<QRgb>{red, red, red, red};
    QTest::newRow("wide tile 9") << 9 << "GG9.dat" << png << quadrantCorners;
}

void tst_adtiles::stills()
{
    QFETCH(int, k);
    QFETCH(QString, fileName);
    QFETCH(QByteArray, bytes);
    QFETCH(QList<QRgb>, corners);

    QVERIFY(writeStoreFile(fileName, bytes));
    window = new kelto;

    QLabel *label = tile(k);
    const QSize size = k == 9 ? QSize(1021, 224) : QSize(240, 53);
    QCOMPARE(label->size(), size);
    QVERIFY(label->text().isEmpty());
    QVERIFY(!label->movie());
    const QImage shown = label->pixmap(Qt::ReturnByValue).toImage();
    QCOMPARE(shown.size(), size);
    const int right = size.width() - 5, bottom = size.height() - 5;
    const QPoint points[] = {{4, 4}, {right, 4}, {4, bottom}, {right, bottom}};
    for (int i = 0; i < 4; ++i) {
        const QRgb pixel = shown.pixel(points[i]);
        QVERIFY2(near(pixel, corners[i]), qPrintable(QStringLiteral("#%1 at %2, %3")
                                                             .arg(pixel, 0, 16)
                                                             .arg(points[i].x())
                                                             .arg(points[i].y())));
    }

    // The other tiles keep their texts.
    QCOMPARE(tile(k == 1 ? 2 : 1)->text(), k == 1 ? "广告招租位" : "我要找模特");
}

void tst_adtiles::stillWithoutSmoothing()
{
    QVERIFY(writeStoreFile("GG1.dat", encoded(quadrants(100, 100), "png")));
    window = new kelto;

    const QImage shown = tile(1)->pixmap(Qt::ReturnByValue).toImage();
    QCOMPARE(shown.size(), QSize(240, 53));
    // Smoothing would blend the quadrants where they meet.
    QCOMPARE(colorsOf(shown), (QSet<QRgb>{red, green, blue, white}));
    // Stretched, not cropped or letterboxed: each half of the source fills half the tile.
    QCOMPARE(shown.pixel(119, 0), red);
    QCOMPARE(shown.pixel(120, 0), green);
    QCOMPARE(shown.pixel(0, 25), red);
    QCOMPARE(shown.pixel(0, 27), blue);
    QCOMPARE(shown.pixel(239, 52), white);
}

void tst_adtiles::animation_data()
{
    QTest::addColumn<int>("k");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("replacedWhilePlaying");

    QTest::newRow("banner tile 9") << 9 << QSize(1021, 224) << false;
    QTest::newRow("small tile 2") << 2 << QSize(240, 53) << false;
    // A later ad set may store another file under the same name; the tile keeps playing what it
    // checked at start-up instead of reading the new file at its next loop.
    QTest::newRow("file replaced while it plays") << 2 << QSize(240, 53) << true;
}

void tst_adtiles::animation()
{
    QFETCH(int, k);
    QFETCH(QSize, size);
    QFETCH(bool, replacedWhilePlaying);

    const QString name = QStringLiteral("GG%1.dats").arg(k);
    QVERIFY(writeStoreFile(name, gif(2)));
    window = new kelto;
    if (replacedWhilePlaying)
        QVERIFY(writeStoreFile(name, gif(2, 60000, 60000, 60000, 60000)));

    QLabel *label = tile(k);
    QMovie *movie = label->movie();
    QVERIFY(movie);
    QCOMPARE(movie->parent(), label);
    QCOMPARE(movie->format(), QByteArray("gif"));
    QCOMPARE(movie->scaledSize(), size);
    QCOMPARE(movie->state(), QMovie::Running);
    QVERIFY(label->text().isEmpty());

    const QPoint middle(size.width() / 2, size.height() / 2);
    QTRY_COMPARE(movie->currentPixmap().size(), size);
    QTRY_COMPARE(movie->currentImage().pixel(middle), blue);
    QTRY_COMPARE(movie->currentImage().pixel(middle), red);
    QTRY_COMPARE(movie->currentImage().pixel(middle), blue); // looped
    QCOMPARE(movie->currentPixmap().size(), size);
}

void tst_adtiles::animationAfterStillOfSameTile()
{
    QVERIFY(writeStoreFile("GG1.dat", encoded(quadrants(10, 10), "png")));
    QVERIFY(writeStoreFile("GG1.dats", gif(2)));
    window = new kelto;

    QVERIFY(tile(1)->movie());
    QVERIFY(tile(1)->pixmap(Qt::ReturnByValue).isNull());
    auto *played = qobject_cast<QBuffer *>(tile(1)->movie()->device());
    QVERIFY(played);
    QCOMPARE(played->data(), gif(2));
}

void tst_adtiles::stillAfterAnimationOfSameTile()
{
    // "GG1.a.dats" lists before "GG1.dat", so the still is applied last and stays.
    QVERIFY(writeStoreFile("GG1.a.dats", gif(2)));
    QVERIFY(writeStoreFile("GG1.dat", encoded(quadrants(10, 10), "png")));
    window = new kelto;

    QVERIFY(!tile(1)->movie());
    QCOMPARE(tile(1)->pixmap(Qt::ReturnByValue).size(), QSize(240, 53));
    // The replaced animation does not keep playing unseen.
    QVERIFY(tile(1)->findChildren<QMovie *>().isEmpty());
}

void tst_adtiles::ignoredFiles_data()
{
    QTest::addColumn<QString>("fileName");

    QTest::newRow("lower case gg1.dat") << "gg1.dat";
    QTest::newRow("GG10.dat") << "GG10.dat";
    QTest::newRow("GG0.dat") << "GG0.dat";
    QTest::newRow("xGG1.dat") << "xGG1.dat";
    QTest::newRow("GG1 in a sub-folder") << "sub/GG1.dat";
    QTest::newRow("folder named GG1.dat") << "GG1.dat/";
    QTest::newRow("hidden .GG1.dat") << ".GG1.dat";
}

void tst_adtiles::ignoredFiles()
{
    QFETCH(QString, fileName);

    const QByteArray png = encoded(quadrants(10, 10), "png");
    if (fileName.endsWith('/')) {
        QVERIFY(QDir().mkpath("GG/" + fileName));
    } else {
        QVERIFY(QDir().mkpath(QFileInfo("GG/" + fileName).path()));
        QVERIFY(writeStoreFile(fileName, png));
    }
    window = new kelto;

    QCOMPARE(tile(1)->text(), QStringLiteral("我要找模特"));
    QVERIFY(tile(1)->pixmap(Qt::ReturnByValue).isNull());
    QVERIFY(!tile(1)->movie());
}

void tst_adtiles::emptiedTile_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("qtWouldShowIt"); // without the guard, the tile would show this

    const QByteArray png = encoded(quadrants(10, 10), "png");
    const QByteArray ppm = QByteArray("P6\n2 2\n255\n") + QByteArray(12, '\x7f');
    QTest::newRow("undecodable bytes") << "GG1.dat" << QByteArray("not an image") << false;
    QTest::newRow("undecodable animation") << "GG1.dats" << QByteArray("not an image") << false;
    QTest::newRow("png cut after its header") << "GG1.dat" << png.left(40) << false;
    QTest::newRow("png 9000 x 10") << "GG1.dat" << monoPng(9000, 10) << true;
    QTest::newRow("gif of 1001 frames") << "GG1.dats" << gif(1001) << true;
    QTest::newRow("gif frame reaching 9000 down") << "GG1.dat" << gif(1, 1, 1, 1, 9000) << false;
    QTest::newRow("tga") << "GG1.dat" << tga() << false;
    QTest::newRow("svg") << "GG1.dat" << svg() << false;
    QTest::newRow("ppm") << "GG1.dat" << ppm << true;
    QTest::newRow("file over 32 MiB") << "GG1.dat" << QByteArray("big") << true;
}

void tst_adtiles::emptiedTile()
{
    QFETCH(QString, fileName);
    QFETCH(QByteArray, bytes);
    QFETCH(bool, qtWouldShowIt);

    if (bytes == "big") {
        QVERIFY(writeStoreFile(fileName, encoded(quadrants(10, 10), "png")));
        QVERIFY(QFile::resize("GG/" + fileName, AdImageLimits::maxFileBytes + 1));
    } else {
        QVERIFY(writeStoreFile(fileName, bytes));
        if (qtWouldShowIt)
            QVERIFY(!QImage::fromData(bytes).isNull());
    }
    QVERIFY(writeStoreFile("GG2.dat", encoded(quadrants(10, 10), "png")));
    window = new kelto;

    QVERIFY(tile(1)->text().isEmpty());
    QVERIFY(tile(1)->pixmap(Qt::ReturnByValue).isNull());
    QVERIFY(!tile(1)->movie() || !tile(1)->movie()->isValid());
    // The next tile shows its image all the same.
    QCOMPARE(tile(2)->pixmap(Qt::ReturnByValue).size(), QSize(240, 53));
}

void tst_adtiles::imageGuard_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QByteArray>("format");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("frames");
    QTest::addColumn<bool>("accepted");

    const auto row = [](const char *tag, const QByteArray &bytes, const char *format, QSize size,
                        int frames, bool accepted) {
        QTest::newRow(tag) << bytes << QByteArray(format) << size << frames << accepted;
    };
    row("png", encoded(quadrants(100, 60), "png"), "png", {100, 60}, 0, true);
    row("jpeg", encoded(quadrants(30, 20), "jpeg"), "jpeg", {30, 20}, 0, true);
    row("bmp", encoded(quadrants(7, 3), "bmp"), "bmp", {7, 3}, 0, true);
    row("gif of two frames", gif(2), "gif", {1, 1}, 2, true);
    row("gif of 1000 frames", gif(1000), "gif", {1, 1}, 1000, true);
    row("gif of 1001 frames", gif(1001), "gif", {}, 1001, false);
    // What playing costs: the canvas, held while it plays, and canvas pixels per second shown.
    row("gif of 1000 frames of 4096 x 4096 in 23 KB", gif(1000, 4096, 4096, 4096, 4096), "gif",
        {4096, 4096}, 1000, false);
    row("gif of 2048 x 1024, 4 frames a second", gif(2, 2048, 1024, 2048, 1024, 25), "gif",
        {2048, 1024}, 2, true);
    row("gif of 2048 x 1025, once a second", gif(1, 2048, 1025, 2048, 1025, 100), "gif",
        {2048, 1025}, 1, false);
    row("gif of 1 x 1 frames on a 2048 x 1024 screen, every 240 ms", gif(2, 2048, 1024, 1, 1, 24),
        "gif", {2048, 1024}, 2, false);
    row("gif of 1024 x 512 every 10 ms, which plays every 100 ms", gif(2, 1024, 512, 1024, 512, 1),
        "gif", {1024, 512}, 2, true);
    row("gif of 1024 x 512 every 20 ms", gif(2, 1024, 512, 1024, 512, 2), "gif", {1024, 512}, 2,
        false);
    row("gif hiding a 12000 x 12000 frame behind an empty control block", gifWithHiddenFrame(12000),
        "gif", {12000, 12000}, 1, false);
    row("gif frame wider than its screen", gif(1, 10, 10, 300, 5), "gif", {300, 10}, 1, true);
    row("gif cut inside its header", gif(1).left(10), "gif", {}, 0, false);
    row("gif cut inside a frame: frames before it count", gif(3).left(gif(2).size() + 12), "gif",
        {1, 1}, 2, true);
    row("bmp 8192 x 1", bmpHeader(8192, 1), "bmp", {8192, 1}, 0, true);
    row("bmp stored top-down", bmpHeader(7, -3), "bmp", {7, 3}, 0, true);
    row("bmp 8193 x 1", bmpHeader(8193, 1), "bmp", {8193, 1}, 0, false);
    row("png 4096 x 4096", monoPng(4096, 4096), "png", {4096, 4096}, 0, true);
    row("png 4097 x 4096", monoPng(4097, 4096), "png", {4097, 4096}, 0, false);
    row("BM and nothing else", "BM", "bmp", {}, 0, false);
    row("tga", tga(), "", {}, 0, false);
    row("svg", svg(), "", {}, 0, false);
}

void tst_adtiles::imageGuard()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QByteArray, format);
    QFETCH(QSize, size);
    QFETCH(int, frames);
    QFETCH(bool, accepted);

    QBuffer buffer(&bytes);
    QVERIFY(buffer.open(QIODevice::ReadOnly));
    const AdImageCheck check = checkAdImage(&buffer);
    QCOMPARE(check.format, format);
    QCOMPARE(check.accepted(), accepted);
    if (frames <= AdImageLimits::maxFrames && !format.isEmpty() && size.isValid())
        QCOMPARE(check.size, size);
    QCOMPARE(check.frameCount, qMin(frames, AdImageLimits::maxFrames + 1));
    QCOMPARE(buffer.pos(), qint64(0));
}

void tst_adtiles::eachTileOpensItsOwnLink()
{
    window = new kelto;
    QList<QUrl> expected;
    for (int k = 1; k <= 9; ++k) {
        KeltoProbe(*window).setAdLink(k - 1, QStringLiteral("www.example.com/tile%1").arg(k));
        expected << QUrl(QStringLiteral("http://www.example.com/tile%1").arg(k));
    }
    for (int k = 1; k <= 9; ++k)
        tileButton(k)->click();
    QCOMPARE(catcher.urls, expected);
}

void tst_adtiles::linkReadAtClickTime()
{
    window = new kelto;
    KeltoProbe(*window).setAdLink(4, QStringLiteral("https://example.org/first"));
    tileButton(5)->click();
    KeltoProbe(*window).setAdLink(4, QStringLiteral("https://example.org/second"));
    tileButton(5)->click();
    QCOMPARE(catcher.urls,
             (QList<QUrl>{QUrl("https://example.org/first"), QUrl("https://example.org/second")}));
}

void tst_adtiles::linkPolicy_data()
{
    QTest::addColumn<QString>("link");
    QTest::addColumn<QString>("opened"); // empty: nothing opened

    struct Row
    {
        const char *tag;
        QString link;
        const char *opened;
    };
    const Row rows[] = {
            {"default host", "www.example.com", "http://www.example.com"},
            {"host and path", "www.example.com/page?a=1#b", "http://www.example.com/page?a=1#b"},
            {"host and port", "localhost:8080/x", "http://localhost:8080/x"},
            {"http unchanged", "http://example.com/a b?q=1", "http://example.com/a%20b?q=1"},
            {"https unchanged", "https://example.com/", "https://example.com/"},
            {"upper case scheme", "HTTPS://example.com/x", "https://example.com/x"},
            {"empty", "", ""},
            {"null", QString(), ""},
            {"file URL", "file:///usr/bin/xterm", ""},
            {"Windows path", "C:/Windows/System32/calc.exe", ""},
            {"Windows path, backslashes", "C:\\Windows\\System32\\calc.exe", ""},
            {"UNC path", "\\\\server\\share\\setup.exe", ""},
            {"absolute path", "/usr/bin/xterm", ""},
            {"relative path up", "../setup.exe", ""},
            {"mailto", "mailto:ads@example.com", ""},
            {"javascript", "javascript:alert(1)", ""},
            {"ftp", "ftp://example.com/file", ""},
            {"user info", "http://user:secret@example.com/", ""},
            {"http without host", "http:///etc/passwd", ""},
            {"line break", "www.example.com\n/x", ""},
            {"nul character", QStringLiteral("www.example.com") + QChar(0) + "x", ""},
            {"leading blank", " www.example.com", ""},
    };
    for (const Row &row : rows)
        QTest::newRow(row.tag) << row.link << QString::fromLatin1(row.opened);
}

void tst_adtiles::linkPolicy()
{
    QFETCH(QString, link);
    QFETCH(QString, opened);

    window = new kelto;
    KeltoProbe(*window).setAdLink(6, link);
    tileButton(7)->click();
    QStringList urls;
    for (const QUrl &url : qAsConst(catcher.urls))
        urls << url.toString(QUrl::FullyEncoded);
    QCOMPARE(urls, opened.isEmpty() ? QStringList() : QStringList(opened));
}

void tst_adtiles::benchmarkGifScan_data()
{
    QTest::addColumn<QByteArray>("bytes");

    QTest::newRow("1000 frames") << gif(1000);
    // The slowest walk the size limit allows: one frame split into one-byte sub-blocks.
    QByteArray worst = gif(1);
    worst.chop(5); // the frame's only sub-block and the trailer
    const int pairs = int(AdImageLimits::maxFileBytes - worst.size() - 2) / 2;
    worst += QByteArray("\x01\x00", 2).repeated(pairs);
    worst += QByteArray("\x00\x3b", 2);
    QTest::newRow("32 MiB of one-byte sub-blocks") << worst;
}

void tst_adtiles::benchmarkGifScan()
{
    QFETCH(QByteArray, bytes);

    QBuffer buffer(&bytes);
    QVERIFY(buffer.open(QIODevice::ReadOnly));
    AdImageCheck check;
    QBENCHMARK
    {
        check = checkAdImage(&buffer);
    }
    QVERIFY(check.accepted());
}

QTEST_MAIN(tst_adtiles)
#include "tst_adtiles.moc"
