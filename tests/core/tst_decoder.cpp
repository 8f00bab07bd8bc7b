// SPDX-License-Identifier: GPL-3.0-or-later
// The decoder instance: its feed contract, and its output against the mpg123 tool on every
// fixture (gapless trimming off on both sides).
#include "CoreTestUtil.h"

using namespace CoreTestUtil;

class DecoderTest : public QObject {
    Q_OBJECT
private slots:
    void decoder_data();
    void decoder();
    void decoderContract();
};

void DecoderTest::decoder_data()
{
    QTest::addColumn<QString>("name");
    for (const char *n : {"mpeg1_44k_cbr128_stereo.mp3", "mpeg1_48k_cbr128_stereo.mp3",
                          "mpeg1_32k_cbr128_stereo.mp3", "mpeg2_22k_cbr64_mono.mp3",
                          "mpeg25_8k_cbr8_mono.mp3", "mpeg1_44k_vbr_xing.mp3",
                          "mpeg1_44k_cbr128_info.mp3", "id3v2_stacked_mpeg1_44k.mp3",
                          "id3v1_gbk_mpeg1_44k.mp3", "mpeg1_44k_silence.mp3",
                          "mpeg1_44k_fullscale_mono.mp3"})
        QTest::newRow(n) << QString::fromLatin1(n);
}

// Feeding the indexed frames one by one gives exactly what the mpg123 tool decodes with gapless
// trimming off, one Ok per audio frame.
void DecoderTest::decoder()
{
    QFETCH(QString, name);
    const QString path = Fixture(name.toUtf8().constData());
    CMp3File file(path.toStdString());
    file.Scan();
    const FullDecode d = DecodeAll(file);
    const QByteArray reference = Mpg123Decode(path);
    if (reference.isEmpty()) {
        if (InCi())
            QFAIL("the mpg123 tool is needed");
        QSKIP("the mpg123 tool is missing");
    }
    QCOMPARE(d.pcm.size(), reference.size());
    QVERIFY(d.pcm == reference);
    const int perFrame = (file.Frame(0)->Version() == 3 ? 1152 : 576) * file.Frame(0)->Channels() * 2;
    QCOMPARE(d.okCount, int(reference.size() / perFrame));
}

void DecoderTest::decoderContract()
{
    CMp3File file(Fixture("mpeg1_44k_cbr128_stereo.mp3").toStdString());
    file.Scan();
    std::vector<uint8_t> frame(CMp3Frame::kMaxLength);
    std::vector<uint8_t> out(CMp3Decoder::kMaxFrameBytes);
    int produced = -7;
    CMp3Decoder decoder;
    const int n = file.Frame(0)->ReadBytes(frame.data());
    // Too small an output buffer is refused.
    QCOMPARE(decoder.Feed(frame.data(), n, out.data(), 4607, &produced), CMp3Decoder::Error);
    // Half a frame is not enough; the produced count stays untouched.
    QCOMPARE(decoder.Feed(frame.data(), n / 2, out.data(), int(out.size()), &produced),
             CMp3Decoder::NeedMore);
    QCOMPARE(produced, -7);
    QCOMPARE(decoder.Feed(frame.data() + n / 2, n - n / 2, out.data(), int(out.size()), &produced),
             CMp3Decoder::Ok);
    QCOMPARE(produced, 4608);
    QCOMPARE(decoder.Feed(nullptr, 0, out.data(), int(out.size()), &produced),
             CMp3Decoder::NeedMore);
    // Garbage goes in without a crash; after Reset the instance decodes like a new one.
    const QByteArray junk = QByteArray("\xFF\xFB\x90\x64 junk junk junk").repeated(40);
    for (int i = 0; i < 4; ++i)
        decoder.Feed(i ? nullptr : reinterpret_cast<const uint8_t *>(junk.constData()),
                     i ? 0 : int(junk.size()), out.data(), int(out.size()), &produced);
    const FullDecode reference = DecodeAll(file);
    decoder.Reset();
    QByteArray again;
    for (int i = 0; i < file.Count(); ++i) {
        const int got = file.Frame(i)->ReadBytes(frame.data());
        if (decoder.Feed(frame.data(), got, out.data(), int(out.size()), &produced) == CMp3Decoder::Ok)
            again.append(reinterpret_cast<const char *>(out.data()), produced);
    }
    QVERIFY(again == reference.pcm);

    // Decode() on a long-lived instance: one frame per call, the same samples.
    CMp3Decoder sequential;
    QByteArray viaDecode;
    for (int i = 0; i < file.Count(); ++i) {
        const int bytes = file.Frame(i)->Decode(sequential, out.data());
        QCOMPARE(bytes, 4608);
        viaDecode.append(reinterpret_cast<const char *>(out.data()), bytes);
    }
    QVERIFY(viaDecode == reference.pcm);
}

QTEST_GUILESS_MAIN(DecoderTest)
#include "tst_decoder.moc"
