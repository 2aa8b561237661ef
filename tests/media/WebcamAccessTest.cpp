// The webcam's HTTP client against the local test camera: requests and their headers, content
// types, Digest and Basic answers, MJPEG frames across reads, stalled and cut streams.

#include "tests/media/TestCamera.h"
#include "tests/fixtures/files/MessageRecorder.h"
#include "tests/fixtures/TempDir.h"
#include "media/WebcamAccess.h"
#include "platform/kit/CGUICommand.h"
#include "platform/os/DeviceConfig.h"
#include "utility/Md5.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>

using namespace KTN::Controls::Webcam;

namespace {

constexpr const char* kClientNonce = "0a1b2c3d4e5f6789";

struct Report {
    bool newImage;
    bool failed;
    bool closed;
};

class Recorder final : public WebcamTargetAbs {
public:
    void OnRequestDone(bool newImage, bool failed, bool closed, const std::string&) override
    {
        reports.push_back({newImage, failed, closed});
    }
    void OnImageFile(const std::string& name) override { imageFile = name; }
    void OnFailureStop() override { ++failureStops; }
    std::vector<Report> reports;
    std::string imageFile;
    int failureStops = 0;
};

std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string Frame(int index, size_t size)
{
    std::string frame = "\xFF\xD8";
    frame += static_cast<char>((index + 1) % 200 + 1);
    frame += std::string(size - 5, '\x11');
    return frame + "\xFF\xD9";
}

std::string HexMd5(const std::string& text)
{
    const auto digest = KTN::Utility::ComputeMd5(text.data(), text.size());
    std::string out;
    char hex[3];
    for (const uint8_t b : digest) {
        std::snprintf(hex, sizeof hex, "%02x", b);
        out += hex;
    }
    return out;
}

class WebcamAccessTest : public ::testing::Test {
protected:
    WebcamAccessTest() : camera(dir / "requests.log")
    {
        state->target = &recorder;
        CGUICommandHandler::GetInstance().Clear();
    }
    ~WebcamAccessTest() override { CGUICommandHandler::GetInstance().Clear(); }

    std::unique_ptr<WebcamAccess> Client(uint32_t timeoutMs = 3000)
    {
        WebcamAccessSettings settings;
        settings.timeoutMs = timeoutMs;
        settings.pictureFolder = dir.Path().string();
        settings.clientNonce = [] { return std::string(kClientNonce); };
        return std::make_unique<WebcamAccess>(state, settings);
    }
    // One picture, wanted.
    bool Fetch(WebcamAccess& client, bool wanted = true)
    {
        client.SetFrameWanted(wanted);
        const bool ok = client.Request();
        CGUICommandHandler::GetInstance().Process();
        return ok;
    }
    std::string UserUrl(const std::string& path) const
    {
        return "http://u:p@127.0.0.1:" + std::to_string(camera.Port()) + path;
    }

    TestSupport::TempDir dir;
    TestSupport::TestCamera camera;
    TestSupport::MessageRecorder messages;
    Recorder recorder;
    std::shared_ptr<SharedState> state = std::make_shared<SharedState>();
};

TEST_F(WebcamAccessTest, ContentTypesGiveTheirKindsAndHtmlIsRefused)
{
    struct Case {
        const char* path;
        int32_t kind;
        bool ok;
    };
    for (const Case c : {Case{"/pic.jpg", WebcamAccess::kJpeg, true}, Case{"/pic.png", WebcamAccess::kPng, true},
                         Case{"/stream?frames=1&size=100", WebcamAccess::kStream, true},
                         Case{"/page", WebcamAccess::kNone, false}}) {
        SCOPED_TRACE(c.path);
        auto client = Client();
        ASSERT_TRUE(client->Open(7, camera.Url(c.path), 0));
        EXPECT_EQ(Fetch(*client), c.ok);
        EXPECT_EQ(client->Kind(), c.kind);
        client.reset();
        CGUICommandHandler::GetInstance().Process();
    }
    const std::vector<std::string> texts = messages.Texts();
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0], "Webcam file type error: Expected image but received HTML");
    EXPECT_EQ(texts[1], "Can't find or read from file '" + camera.Url("/page") + "' !");
    const std::string first = camera.Requests().front();
    EXPECT_NE(first.find("\"User-Agent\": \"WebCamAgent\""), std::string::npos) << first;
    EXPECT_NE(first.find("\"Content-Type\": \"application/x-www-form-urlencoded\""), std::string::npos) << first;
}

TEST_F(WebcamAccessTest, DigestAnswersTheChallengeWithAnIncreasingNonceCount)
{
    auto client = Client();
    ASSERT_TRUE(client->Open(1, UserUrl("/digest"), 1));
    ASSERT_TRUE(Fetch(*client));
    ASSERT_TRUE(Fetch(*client));
    const std::vector<std::string> requests = camera.Requests();
    ASSERT_EQ(requests.size(), 4u);
    EXPECT_EQ(requests[0].find("Authorization"), std::string::npos);
    const std::string ha1 = HexMd5("u:r:p");
    const std::string ha2 = HexMd5("GET:/digest");
    for (const auto& [index, nc] : {std::pair{1, "00000001"}, std::pair{3, "00000002"}}) {
        const std::string response = HexMd5(ha1 + ":n:" + nc + ":" + kClientNonce + ":auth:" + ha2);
        const std::string expected = "Digest username=\\\"u\\\",realm=\\\"r\\\",nonce=\\\"n\\\",uri=\\\"/digest\\\","
                                     "response=\\\"" + response + "\\\",qop=auth,nc=" + nc + ",cnonce=\\\"" +
                                     kClientNonce + "\\\"";
        EXPECT_NE(requests[static_cast<size_t>(index)].find(expected), std::string::npos) << requests[index];
    }
    EXPECT_EQ(client->LearnedMode(), WebcamAccess::kDigest);
    EXPECT_EQ(ReadAll(client->ImageFile()), Frame(2, 64));
}

TEST_F(WebcamAccessTest, BasicIsSentOnlyWhereItMayBe)
{
    // Configured Basic is sent as configured; the automatic mode never falls back to Basic over
    // plain http, and no message names the credentials.
    auto basic = Client();
    ASSERT_TRUE(basic->Open(1, UserUrl("/basic-only"), 0));
    EXPECT_TRUE(Fetch(*basic));
    EXPECT_EQ(basic->LearnedMode(), WebcamAccess::kBasic);
    const size_t before = camera.Requests().size();

    auto automatic = Client();
    ASSERT_TRUE(automatic->Open(2, UserUrl("/basic-only"), 2));
    EXPECT_FALSE(Fetch(*automatic));
    const std::vector<std::string> requests = camera.Requests();
    for (size_t i = before; i < requests.size(); ++i) {
        EXPECT_EQ(requests[i].find("Basic"), std::string::npos) << requests[i];
    }
    ASSERT_FALSE(messages.Texts().empty());
    for (const std::string& text : messages.Texts()) {
        EXPECT_EQ(text.find("u:p"), std::string::npos) << text;
    }
    EXPECT_EQ(messages.Texts().back(), "Can't find or read from file '" + camera.Url("/basic-only") + "' !");
}

TEST_F(WebcamAccessTest, ACameraOfferingOnlyBasicOverPlainHttpGetsItOnlyWhenConfigured)
{
    struct Case {
        uint8_t mode;
        bool fetched;
    };
    for (const Case c : {Case{WebcamAccess::kBasic, true}, Case{WebcamAccess::kDigest, false},
                         Case{WebcamAccess::kAutomatic, false}}) {
        SCOPED_TRACE(int{c.mode});
        const size_t before = camera.Requests().size();
        auto client = Client();
        ASSERT_TRUE(client->Open(3, UserUrl("/basic"), c.mode));
        EXPECT_EQ(Fetch(*client), c.fetched);
        const std::vector<std::string> requests = camera.Requests();
        // The challenge, then at most one answer: nothing is tried a second time.
        EXPECT_EQ(requests.size() - before, c.fetched ? 2u : 1u);
        for (size_t i = before; i < requests.size(); ++i) {
            EXPECT_EQ(requests[i].find("Digest"), std::string::npos) << requests[i];
            EXPECT_EQ(requests[i].find("Basic") != std::string::npos, c.fetched && i + 1 == requests.size()) << requests[i];
        }
        client.reset();
        CGUICommandHandler::GetInstance().Process();
    }
}

TEST_F(WebcamAccessTest, StreamFramesAcrossReadsAndBackToBack)
{
    struct Case {
        int frames;
        size_t size;
    };
    for (const Case c : {Case{3, 20000}, Case{4, 100}}) {
        auto client = Client();
        ASSERT_TRUE(client->Open(3, camera.Url("/stream?frames=" + std::to_string(c.frames) + "&size=" +
                                                std::to_string(c.size) + "&stall=1"),
                                 0));
        for (int k = 0; k < c.frames; ++k) {
            SCOPED_TRACE(k);
            ASSERT_TRUE(Fetch(*client));
            EXPECT_EQ(ReadAll(client->ImageFile()), Frame(k, c.size));
        }
        EXPECT_EQ(camera.Requests().size(), c.frames == 3 ? 1u : 2u) << "one transfer per stream";
    }
}

TEST_F(WebcamAccessTest, UnwantedPictureIsReadNotWritten)
{
    auto client = Client();
    ASSERT_TRUE(client->Open(4, camera.Url("/stream?frames=2&size=300&stall=1"), 0));
    ASSERT_TRUE(Fetch(*client, false));
    EXPECT_FALSE(std::filesystem::exists(client->ImageFile()));
    ASSERT_EQ(recorder.reports.size(), 1u);
    EXPECT_FALSE(recorder.reports[0].newImage);
    // The frame after an unwanted one is written without being asked for again.
    ASSERT_TRUE(client->Request());
    EXPECT_EQ(ReadAll(client->ImageFile()), Frame(1, 300));
}

TEST_F(WebcamAccessTest, StalledOrCutStreamFailsAndKeepsTheLastWholePicture)
{
    for (const std::string query : {"frames=1&size=20000&stall=1", "frames=1&size=20000&cut=1"}) {
        SCOPED_TRACE(query);
        CGUICommandHandler::GetInstance().Process();
        recorder.reports.clear();
        auto client = Client(300);
        const std::string url = camera.Url("/stream?" + query);
        ASSERT_TRUE(client->Open(5, url, 0));
        ASSERT_TRUE(Fetch(*client));
        EXPECT_FALSE(Fetch(*client));
        EXPECT_EQ(ReadAll(client->ImageFile()), Frame(0, 20000));
        ASSERT_EQ(recorder.reports.size(), 2u);
        EXPECT_TRUE(recorder.reports[1].failed);
        EXPECT_EQ(messages.Texts().back(), "Can't find or read from file '" + url + "' !");
    }
}

TEST_F(WebcamAccessTest, ImageFileLivesInThePictureFolderUntilClose)
{
    auto client = Client();
    ASSERT_TRUE(client->Open(6, camera.Url("/pic.jpg"), 0));
    CGUICommandHandler::GetInstance().Process();
    EXPECT_EQ(recorder.imageFile, (dir / (std::string(WebcamAccess::kImageFilePrefix) + "6")).string());
    ASSERT_TRUE(Fetch(*client));
    EXPECT_TRUE(std::filesystem::exists(client->ImageFile()));
    client->Close();
    CGUICommandHandler::GetInstance().Process();
    EXPECT_FALSE(std::filesystem::exists(recorder.imageFile));
    EXPECT_TRUE(recorder.reports.back().closed);
}

// A name without an extension gets the picture's; an extension the operator typed stays.
TEST_F(WebcamAccessTest, CaptureAddsThePicturesExtensionOnlyWhereTheNameHasNone)
{
    auto client = Client();
    ASSERT_TRUE(client->Open(8, camera.Url("/pic.jpg"), 0));
    ASSERT_TRUE(Fetch(*client));
    std::filesystem::create_directory(dir / "a.b");
    struct Case {
        std::string target;
        std::string written;
    };
    // Targets are runtime paths, below the device root.
    Os::DeviceConfig::Instance().SetDeviceRoot(dir.Path());
    for (const Case& c : {Case{"\\shot", "shot.jpg"}, Case{"\\shot.png", "shot.png"},
                          Case{"\\snap.JPG", "snap.JPG"}, Case{"\\a.b\\shot", "a.b/shot.jpg"}}) {
        client->CaptureImageFile("", c.target);
        EXPECT_EQ(ReadAll((dir / c.written).string()), Frame(0, 64)) << c.target;
    }
    Os::DeviceConfig::Instance().SetDeviceRoot(std::nullopt);
}

// The name is placed with the extension the picture gets: the checked name is the written one.
TEST_F(WebcamAccessTest, CaptureNamesThatLeaveTheFolderAreRefused)
{
    auto client = Client();
    ASSERT_TRUE(client->Open(9, camera.Url("/pic.jpg"), 0));
    ASSERT_TRUE(Fetch(*client));
    const TestSupport::TempDir outside;
    const std::filesystem::path project = dir / "project";
    std::filesystem::create_directories(project / "captures");
    std::filesystem::create_symlink(outside / "kept.jpg", project / "captures" / "cap.jpg");
    const TestSupport::MessageRecorder refusals;
    // The project lies on the device, as in the running program.
    Os::DeviceConfig::Instance().SetDeviceRoot(dir.Path());
    const char* const names[] = {"..\\..\\..\\..\\..\\tmp\\x\\cap.jpg", "../../x/cap", "cap\nture", "a\tb",
                                 "captures/cap"};
    for (const char* name : names) {
        client->CaptureImageFile(project.string(), name);
    }
    client->CaptureImageFile(project.string(), "captures\\shot");
    Os::DeviceConfig::Instance().SetDeviceRoot(std::nullopt);
    const std::string refused = "Can't create or write to file '<Invalid file name or path>' !";
    EXPECT_EQ(refusals.Texts(), std::vector<std::string>(std::size(names), refused));
    EXPECT_TRUE(std::filesystem::is_empty(outside.Path()));
    EXPECT_EQ(ReadAll((project / "captures" / "shot.jpg").string()), Frame(0, 64));
}

// A self-signed camera: refused unless its certificate is named as the CA file; verified, the
// automatic mode may fall back to Basic.
TEST(WebcamHttps, CertificatesAreVerifiedAndACaFileTrustsTheCamera)
{
    TestSupport::TempDir dir;
    TestSupport::MessageRecorder messages;
    const std::string cert = (dir / "camera.pem").string();
    const std::string key = (dir / "camera.key").string();
    const std::string make = "openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj /CN=127.0.0.1 "
                             "-addext subjectAltName=IP:127.0.0.1 -keyout " + key + " -out " + cert + " 2>/dev/null";
    if (std::system(make.c_str()) != 0) {
        GTEST_SKIP() << "openssl could not make the camera's certificate";
    }
    TestSupport::TestCamera camera(dir / "requests.log", cert, key);
    CGUICommandHandler::GetInstance().Clear();
    auto client = [&](const std::string& caFile) {
        WebcamAccessSettings settings;
        settings.pictureFolder = dir.Path().string();
        settings.caFile = caFile;
        return std::make_unique<WebcamAccess>(SharedStateHandle(), settings);
    };
    auto untrusted = client("");
    ASSERT_TRUE(untrusted->Open(1, camera.Url("/pic.jpg"), 0));
    EXPECT_FALSE(untrusted->Request());
    EXPECT_TRUE(camera.Requests().empty()) << "no request goes to an unverified camera";
    EXPECT_EQ(messages.Texts().back(), "Can't find or read from file '" + camera.Url("/pic.jpg") + "' !");

    auto trusted = client(cert);
    const std::string url = "https://u:p@127.0.0.1:" + std::to_string(camera.Port()) + "/basic-only";
    ASSERT_TRUE(trusted->Open(2, url, WebcamAccess::kAutomatic));
    trusted->SetFrameWanted(true);
    EXPECT_TRUE(trusted->Request());
    EXPECT_EQ(trusted->LearnedMode(), WebcamAccess::kBasic);
    EXPECT_EQ(ReadAll(trusted->ImageFile()), Frame(3, 64));

    // A camera that offers only Basic is answered with it at once, without a Digest try.
    const size_t before = camera.Requests().size();
    auto basicOnly = client(cert);
    ASSERT_TRUE(basicOnly->Open(3, "https://u:p@127.0.0.1:" + std::to_string(camera.Port()) + "/basic",
                                WebcamAccess::kAutomatic));
    basicOnly->SetFrameWanted(true);
    EXPECT_TRUE(basicOnly->Request());
    EXPECT_EQ(basicOnly->LearnedMode(), WebcamAccess::kBasic);
    EXPECT_EQ(ReadAll(basicOnly->ImageFile()), Frame(4, 64));
    const std::vector<std::string> requests = camera.Requests();
    ASSERT_EQ(requests.size() - before, 2u);
    EXPECT_EQ(requests[before].find("Authorization"), std::string::npos) << requests[before];
    EXPECT_NE(requests[before + 1].find("\"Authorization\": \"Basic dTpw\""), std::string::npos) << requests[before + 1];
    CGUICommandHandler::GetInstance().Clear();
}

TEST(WebcamUrl, UserInformationComesOnlyFromTheAuthority)
{
    struct Case {
        const char* url;
        const char* plain;
        const char* user;
        const char* password;
    };
    for (const Case c : {Case{"http://u:p@h/x", "http://h/x", "u", "p"},
                         Case{"https://a%40b:c%3Ad@h:81/p?x#f", "https://h:81/p?x#f", "a@b", "c:d"},
                         Case{"http://h/a@b", "http://h/a@b", "", ""}, Case{"http://h?q=x:y@z", "http://h?q=x:y@z", "", ""},
                         Case{"http://secret@h/", "http://h/", "", "secret"}}) {
        SplitUrl split;
        ASSERT_TRUE(WebcamAccess::SplitUserInfo(c.url, split)) << c.url;
        EXPECT_EQ(split.plain, c.plain);
        EXPECT_EQ(split.user, c.user);
        EXPECT_EQ(split.password, c.password);
    }
    SplitUrl split;
    EXPECT_FALSE(WebcamAccess::SplitUserInfo("nocolon", split));
}

TEST(WebcamUrl, OpenRefusesOtherSchemesAndNamesNoCredentials)
{
    TestSupport::MessageRecorder messages;
    WebcamAccessSettings settings;
    settings.pictureFolder = "/tmp";
    WebcamAccess client(SharedStateHandle(), settings);
    EXPECT_FALSE(client.Open(1, "ftp://u:pw@h/x", 0));
    EXPECT_FALSE(client.Open(1, "u:pw@nothing", 0));
    EXPECT_EQ(messages.Texts(), (std::vector<std::string>{"Can't find or read from file 'ftp://h/x' !",
                                                          "Can't find or read from file 'nothing' !"}));
    CGUICommandHandler::GetInstance().Clear();
}

} // namespace
