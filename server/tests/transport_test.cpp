// The transport under the routes, spoken to byte by byte: idle and slow
// clients, oversized and encoded bodies, errors and pipelined requests on one
// connection, and text that is not UTF-8.

#include "test_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <fstream>
#include <regex>
#include <thread>

namespace vestra::test {

namespace {

// A plain TCP connection to the server under test.
class RawConnection {
public:
    // Connects to the loopback address on the given port; success is recorded instead of thrown,
    // and tests check it through connected().
    explicit RawConnection(int port)
    {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<std::uint16_t>(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // If socket() returned -1, connect fails on it too, so connected_ stays false for either
        // failure.
        connected_ = ::connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    }
    ~RawConnection()
    {
        // Closes only a descriptor that socket() actually returned.
        if (fd_ >= 0)
            ::close(fd_);
    }
    // Copying is deleted so that no two objects close the same descriptor; tests keep many
    // connections alive through unique_ptr instead.
    RawConnection(const RawConnection&) = delete;
    RawConnection& operator=(const RawConnection&) = delete;

    bool connected() const { return connected_; }

    // False once the server has closed or reset the connection.
    bool send(std::string_view bytes)
    {
        while (!bytes.empty()) {
            // MSG_NOSIGNAL makes a write to a closed peer return an error instead of raising
            // SIGPIPE, which would end the test process; a send may also take only part of the
            // bytes, hence the loop.
            ssize_t n = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
            if (n <= 0)
                return false;
            bytes.remove_prefix(static_cast<std::size_t>(n));
        }
        return true;
    }

    // Everything the server sends until it closes the connection or stays
    // silent for `quiet` milliseconds.
    std::string receive(int quiet = 3000)
    {
        std::string data;
        char buffer[8192];
        for (;;) {
            pollfd p{fd_, POLLIN, 0};
            // A timeout or poll error ends the read without marking the connection closed; with
            // quiet set to 0 it only drains bytes that have already arrived.
            if (::poll(&p, 1, quiet) <= 0)
                break;
            ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
            // Zero means the server closed in order and a negative value means an error such as a
            // reset; both count as closed by the server.
            if (n <= 0) {
                closed_ = true;
                break;
            }
            data.append(buffer, static_cast<std::size_t>(n));
        }
        return data;
    }

    bool closedByServer() const { return closed_; }

private:
    int fd_ = -1;
    bool connected_ = false;
    bool closed_ = false;
};

std::vector<int> statusCodes(const std::string& answers)
{
    std::vector<int> codes;
    // Collects every status code in the concatenated answers in order: "HTTP/1.1 404 Not
    // Found…HTTP/1.1 200 OK" gives {404, 200}.
    static const std::regex statusLine(R"(HTTP/1\.1 (\d{3}) )");
    for (auto it = std::sregex_iterator(answers.begin(), answers.end(), statusLine); it != std::sregex_iterator(); ++it)
        codes.push_back(std::stoi((*it)[1]));
    return codes;
}

// The process's peak resident memory in kB, after resetting it to the
// current figure.
long peakMemoryKb()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.starts_with("VmHWM:"))
            return std::stol(line.substr(6));
    return -1;
}
// Called just before peakMemoryKb so that later peaks reflect only what happens after this point.
void resetPeakMemory() { std::ofstream("/proc/self/clear_refs") << "5"; }

// The process's resident memory now, in kB.
long residentMemoryKb()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.starts_with("VmRSS:"))
            return std::stol(line.substr(6));
    return -1;
}

} // namespace

class TransportTest : public ServerTest {
protected:
    std::string request(const std::string& method, const std::string& path, const std::string& body = {},
                        const std::string& extraHeaders = {})
    {
        // The fixture's token is always sent; each line in extraHeaders must end with CRLF,
        // because the blank line that ends the head is added after them.
        std::string text = method + " " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nAuthorization: Bearer " + token_ +
                           "\r\n" + extraHeaders;
        // Every POST declares a Content-Length, even 0, while a GET without a body carries no body
        // headers.
        if (!body.empty() || method == "POST")
            text += "Content-Type: application/json\r\nContent-Length: " + std::to_string(body.size()) + "\r\n";
        return text + "\r\n" + body;
    }
};

TEST_F(TransportTest, IdleAndHalfSentConnectionsDelayNoOne)
{
    std::vector<std::unique_ptr<RawConnection>> idle;
    for (int i = 0; i < 300; ++i) {
        idle.push_back(std::make_unique<RawConnection>(server_->port()));
        ASSERT_TRUE(idle.back()->connected());
        // A third of the connections send a head with no closing blank line, a third send a POST
        // cut to its first 200 bytes, and the rest send nothing at all.
        if (i % 3 == 0)
            idle.back()->send("GET /api/students HTTP/1.1\r\nHost: 127.0.0.1\r\n");
        if (i % 3 == 1)
            idle.back()->send(request("POST", "/api/payments", std::string(100, ' ')).substr(0, 200));
    }
    // The 5-second read timeout bounds how long the 300 stalled connections may hold up this
    // request before the test fails.
    auto cli = client();
    cli.set_read_timeout(5);
    auto answer = cli.Get("/api/educational-stages", {{"Authorization", "Bearer " + token_}});
    ASSERT_TRUE(answer) << httplib::to_string(answer.error());
    EXPECT_EQ(answer->status, 200);
}

TEST_F(TransportTest, TricklingBodyIsCutOffWhileOthersAreServed)
{
    // The strict server shortens the header and body allowances to 500 ms and demands a body rate
    // of at least 1 MiB (1048576 bytes) per second.
    TransportLimits limits = serverLimits();
    limits.bodyBase = std::chrono::milliseconds(500);
    limits.header = std::chrono::milliseconds(500);
    limits.minBodyBytesPerSecond = 1024 * 1024;
    // A second server beside the fixture's, sharing the same application context but running with
    // these limits.
    BackgroundServer strict(*app_, "127.0.0.1", 0, limits);

    std::vector<std::unique_ptr<RawConnection>> tricklers;
    for (int i = 0; i < 8; ++i) {
        tricklers.push_back(std::make_unique<RawConnection>(strict.port()));
        std::string whole = request("POST", "/api/payments", std::string(2000, ' '));
        // Sends the head, its blank line (4 bytes) and 10 of the 2000 body bytes, leaving 1990
        // body bytes unsent.
        tricklers.back()->send(whole.substr(0, whole.find("\r\n\r\n") + 14));
    }
    httplib::Client other("127.0.0.1", strict.port());
    other.set_read_timeout(5);
    auto answer = other.Get("/api/educational-stages", {{"Authorization", "Bearer " + token_}});
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, 200);

    // One byte every 100 ms, far below the minimum rate: the connection is
    // closed within the allowance, and nothing was handled.
    for (auto& trickler : tricklers) {
        bool open = true;
        std::string got;
        // At most 100 rounds of a one-byte send and a 100 ms read, about 10 seconds in all,
        // stopping once the server closes or a send fails.
        for (int i = 0; i < 100 && open && !trickler->closedByServer(); ++i) {
            open = trickler->send(" ");
            got += trickler->receive(100);
        }
        // Either a read that saw the close or a write that failed shows the server gave up on the
        // connection.
        EXPECT_TRUE(trickler->closedByServer() || !open);
        EXPECT_EQ(got, "");
    }

    // A head sent slowly is cut off the same way, without an answer.
    RawConnection slowHead(strict.port());
    slowHead.send("GET /api/students HTTP/1.1\r\n");
    bool open = true;
    // The request line never gets its closing blank line; one byte of header text every 100 ms
    // keeps the head growing without ever ending it.
    for (int i = 0; i < 100 && open && !slowHead.closedByServer(); ++i) {
        open = slowHead.send("X");
        slowHead.receive(100);
    }
    EXPECT_TRUE(slowHead.closedByServer() || !open);
}

TEST_F(TransportTest, OversizedAndEncodedBodiesAreRefusedWithoutGrowth)
{
    struct Case {
        const char* name;
        std::string head;
        bool streamChunks; // keep sending 64 KB chunks until refused
        int status;
    };
    // Shared request line, host and token; each case appends its own headers and the blank line
    // that ends the head.
    const std::string post = "POST /api/students HTTP/1.1\r\nHost: 127.0.0.1\r\nAuthorization: Bearer " + token_ + "\r\n";
    std::vector<Case> cases = {
        {"chunked JSON past the limit", post + "Content-Type: application/json\r\nTransfer-Encoding: chunked\r\n\r\n",
         true, 413},
        {"chunked form past the limit",
         post + "Content-Type: multipart/form-data; boundary=x\r\nTransfer-Encoding: chunked\r\n\r\n", true, 413},
        {"declared length past the limit",
         post + "Content-Type: application/json\r\nContent-Length: 268435456\r\n\r\n", false, 413},
        {"gzip body", post + "Content-Type: application/json\r\nContent-Encoding: gzip\r\nContent-Length: 260096\r\n\r\n",
         false, 415},
        {"gzip transfer coding",
         post + "Content-Type: application/json\r\nTransfer-Encoding: gzip, chunked\r\n\r\n", false, 501},
    };
    // One chunk: its size in hex (65536 is "10000"), CRLF, 64 KiB of data, then CRLF.
    const std::string chunk = [] {
        char size[16];
        std::snprintf(size, sizeof size, "%x\r\n", 64 * 1024);
        return size + std::string(64 * 1024, 'a') + "\r\n";
    }();

    // Resetting the peak before the loop makes the later difference cover only these five cases.
    resetPeakMemory();
    long before = peakMemoryKb();
    for (const auto& c : cases) {
        RawConnection connection(server_->port());
        connection.send(c.head);
        std::string answer;
        if (c.streamChunks) {
            // Up to 256 MB; the server answers after 1 or 6 MB.
            for (int i = 0; i < 4096 && answer.empty(); ++i) {
                // A failed send means the server has already closed or reset the connection, so
                // sending stops.
                if (!connection.send(chunk))
                    break;
                if (i % 16 == 0)
                    answer = connection.receive(0);
            }
        }
        // Waits for up to 3 seconds of silence to collect the rest of the answer and the close.
        answer += connection.receive();
        EXPECT_EQ(statusCodes(answer), std::vector<int>{c.status}) << c.name << ": " << answer.substr(0, 200);
        EXPECT_NE(answer.find("\"message\""), std::string::npos) << c.name;
        EXPECT_TRUE(connection.closedByServer()) << c.name;
    }
    long growth = peakMemoryKb() - before;
    // The streamed cases may send up to 256 MiB and one case declares 268435456 bytes, also 256
    // MiB, so growth below 24 MiB shows the refused bodies were not held in memory.
    EXPECT_LT(growth, 24 * 1024) << "peak memory grew by " << growth << " kB";

    // The server still answers.
    EXPECT_EQ(get("/api/educational-stages").status, 200);
}

TEST_F(TransportTest, RequestsOnOneConnectionStayInStep)
{
    // Pipelined: three requests in one write, three answers in order.
    {
        RawConnection connection(server_->port());
        // All three requests go out in one write; the JSON body "[1]" is expected to get 400 after
        // the 404 and the 200.
        connection.send(request("GET", "/api/no-such-path") + request("GET", "/api/educational-stages") +
                        request("POST", "/api/payments", "[1]"));
        std::string answers = connection.receive(1000);
        EXPECT_EQ(statusCodes(answers), (std::vector<int>{404, 200, 400}));
        // The read ended on silence, not on a close: the 404 and the 400 answers leave the
        // connection open.
        EXPECT_FALSE(connection.closedByServer());
    }
    // A request the server cannot read ends the connection after its
    // answer: the request behind it gets no answer meant for another.
    {
        RawConnection connection(server_->port());
        // The first line is not a request line; the valid request after it must get no answer.
        connection.send("BROKEN\r\n\r\n" + request("GET", "/api/educational-stages"));
        std::string answers = connection.receive();
        EXPECT_EQ(statusCodes(answers), std::vector<int>{400});
        EXPECT_TRUE(connection.closedByServer());
    }
    // A refused body the client already sent is not read as a request.
    {
        RawConnection connection(server_->port());
        std::string body = "{\"first_name\":\"" + std::string(2 * 1024 * 1024, 'a') + "\"}";
        std::string smuggled = request("DELETE", "/api/students/x");
        // The DELETE request sits inside the declared body, which is over 2 MiB; only the 413 may
        // come back, with no second status line for the embedded request.
        connection.send(request("POST", "/api/students", body + smuggled));
        std::string answers = connection.receive();
        EXPECT_EQ(statusCodes(answers), std::vector<int>{413});
    }
    // Keep-alive has no small request cap.
    {
        RawConnection connection(server_->port());
        int answered = 0;
        for (int i = 0; i < 50; ++i) {
            connection.send(request("GET", "/api/educational-stages"));
            // A 20 ms wait may return before the answer arrives; answers that come late are
            // counted by the final 1-second read.
            answered += static_cast<int>(statusCodes(connection.receive(20)).size());
        }
        answered += static_cast<int>(statusCodes(connection.receive(1000)).size());
        EXPECT_EQ(answered, 50);
        EXPECT_FALSE(connection.closedByServer());
    }
}

TEST_F(TransportTest, TextThatIsNotUtf8IsRefusedWithAMessage)
{
    // Arabic letters followed by two bytes that are not valid UTF-8, so the field fails only
    // because of its encoding.
    const std::string invalid = "سامر\xC3\x28";
    // Each item is name, content, file name and content type; the empty file name and type make
    // these plain text fields.
    Reply form = postMultipart("/api/students", {{"first_name", invalid, "", ""}, {"last_name", "الحلبي", "", ""}});
    EXPECT_EQ(form.status, 422) << form.raw;
    EXPECT_TRUE(form.body["errors"].contains("first_name")) << form.raw;

    auto cli = client();
    // The body is built as text because nlohmann::json's dump throws on invalid UTF-8 by default;
    // it is sent to the public sign-in route.
    std::string json = R"({"username": "office", "password": ")" + std::string("\xED\xA0\x80") + R"("})";
    auto login = cli.Post("/api/login", json, "application/json");
    ASSERT_TRUE(login);
    EXPECT_EQ(login->status, 422) << login->body;
    EXPECT_TRUE(json::parse(login->body, nullptr, false).contains("message"));
    // The refused form created no student.
    EXPECT_EQ(get("/api/students").body["meta"]["total"], 0);
}

TEST_F(TransportTest, LargeBodiesWithoutAValidTokenAreRefusedFromTheHead)
{
    struct Case {
        const char* name;
        std::string head;
        std::vector<int> statuses; // answered before any of the body is sent
    };
    auto head = [](const std::string& path, const std::string& headers) {
        return "POST " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" + headers + "\r\n";
    };
    // Declares 6000000 bytes of form data, and no case sends a single byte of body.
    const std::string form = "Content-Type: multipart/form-data; boundary=x\r\nContent-Length: 6000000\r\n";
    const std::vector<Case> cases = {
        {"no token", head("/api/students", form), {401}},
        {"a forged token", head("/api/students", "Authorization: Bearer " + std::string(64, 'a') + "\r\n" + form),
         {401}},
        {"a token of another scheme", head("/api/students", "Authorization: Basic " + token_ + "\r\n" + form), {401}},
        {"chunked, no token",
         head("/api/students", "Content-Type: application/json\r\nTransfer-Encoding: chunked\r\n"), {401}},
        {"an unknown path, no token", head("/api/nothing-here", form), {401}},
        {"a valid token: the body is awaited", head("/api/students", "Authorization: Bearer " + token_ + "\r\n" + form),
         {}},
        {"sign-in is public: the body is awaited",
         head("/api/login", "Content-Type: application/json\r\nContent-Length: 20000\r\n"), {}},
        {"a small body is read before the token is checked",
         head("/api/students", "Content-Type: application/json\r\nContent-Length: 2000\r\n"), {}},
    };
    for (const auto& c : cases) {
        RawConnection connection(server_->port());
        ASSERT_TRUE(connection.connected());
        connection.send(c.head);
        // Half a second of silence counts as no answer, meaning the server is still waiting for a
        // body.
        std::string answer = connection.receive(500);
        EXPECT_EQ(statusCodes(answer), c.statuses) << c.name << ": " << answer.substr(0, 200);
        if (!c.statuses.empty()) {
            // Each refusal must carry this exact JSON message.
            EXPECT_NE(answer.find("\"message\":\"Unauthenticated.\""), std::string::npos) << c.name;
        }
    }
}

TEST_F(TransportTest, StalledUploadsWithoutATokenHoldNoMemory)
{
    // 200 uploads declaring 6 MB, all but the last byte sent, then left.
    const std::size_t declared = 6 * 1024 * 1024 - 1024;
    const std::string head = "POST /api/students HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: multipart/form-data; "
                             "boundary=x\r\nContent-Length: " + std::to_string(declared) + "\r\n\r\n";
    // One byte short of the declared 6290432 bytes, so none of these uploads can ever complete.
    const std::string body(declared - 1, 'a');
    long before = residentMemoryKb();
    std::vector<std::unique_ptr<RawConnection>> stalled;
    for (int i = 0; i < 200; ++i) {
        stalled.push_back(std::make_unique<RawConnection>(server_->port()));
        ASSERT_TRUE(stalled.back()->connected());
        stalled.back()->send(head);
        // The result of the send is ignored: a connection the server has refused or closed simply
        // stops taking bytes.
        stalled.back()->send(body); // fails once the server has given up on it
    }
    long growth = residentMemoryKb() - before;
    // The 200 bodies add up to about 1.26 GB, so growth under 50 MiB shows they are not kept in
    // memory.
    EXPECT_LT(growth, 50 * 1024) << "resident memory grew by " << growth << " kB";

    // A signed-in clerk is answered meanwhile.
    auto cli = client();
    cli.set_read_timeout(5);
    auto answer = cli.Get("/api/educational-stages", {{"Authorization", "Bearer " + token_}});
    ASSERT_TRUE(answer) << httplib::to_string(answer.error());
    EXPECT_EQ(answer->status, 200);

    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(statusCodes(stalled[static_cast<std::size_t>(i)]->receive(500)), std::vector<int>{401});
}

TEST_F(TransportTest, LargeBodiesPastTheCapWaitTheirTurn)
{
    TransportLimits limits = serverLimits();
    // This server may read only two large bodies at a time.
    limits.largeBodiesAtOnce = 2;
    BackgroundServer capped(*app_, "127.0.0.1", 0, limits);
    // A form of about 200 KiB holding only first_name, large enough to need one of the two places.
    const std::string body = "--x\r\nContent-Disposition: form-data; name=\"first_name\"\r\n\r\n" +
                             std::string(200 * 1024, 'a') + "\r\n--x--\r\n";
    auto upload = [&](const std::string& bytes) {
        auto connection = std::make_unique<RawConnection>(capped.port());
        connection->send("POST /api/students HTTP/1.1\r\nHost: 127.0.0.1\r\nAuthorization: Bearer " + token_ +
                         "\r\nContent-Type: multipart/form-data; boundary=x\r\nContent-Length: " +
                         std::to_string(body.size()) + "\r\n\r\n" + bytes);
        return connection;
    };

    // Two stalled uploads take the two places.
    auto first = upload(body.substr(0, 1000));
    auto second = upload(body.substr(0, 1000));
    EXPECT_EQ(statusCodes(first->receive(300)), std::vector<int>{});
    EXPECT_EQ(statusCodes(second->receive(300)), std::vector<int>{});

    // A third is refused at once, with a time to come back.
    auto third = upload("");
    std::string busy = third->receive(1000);
    EXPECT_EQ(statusCodes(busy), std::vector<int>{503}) << busy.substr(0, 200);
    EXPECT_NE(busy.find("Retry-After: 5"), std::string::npos) << busy.substr(0, 300);

    // Small requests are not held back.
    httplib::Client other("127.0.0.1", capped.port());
    other.set_read_timeout(5);
    auto small = other.Get("/api/educational-stages", {{"Authorization", "Bearer " + token_}});
    ASSERT_TRUE(small);
    EXPECT_EQ(small->status, 200);

    // Once an upload ends its place is free: a whole one is read and answered.
    first.reset();
    int status = 503;
    // Up to 100 attempts, each waiting up to 1 second for an answer, with a 20 ms pause after each
    // refusal.
    for (int attempt = 0; attempt < 100 && status == 503; ++attempt) {
        auto next = upload(body);
        auto codes = statusCodes(next->receive(1000));
        status = codes.empty() ? 0 : codes.front();
        if (status == 503)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // 422 rather than 503 means this upload got a place and its whole body was read and answered.
    EXPECT_EQ(status, 422) << "a complete upload after a place was freed";
}

} // namespace vestra::test
