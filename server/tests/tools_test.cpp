// TLS files and the demo data, tested without the command line.

#include "test_server.h"

#include "core/schema.h"
#include "demo/demo_seeder.h"
#include "security/tls_files.h"

namespace vestra::test {

using ToolsTest = ServerTest;

TEST_F(ToolsTest, GeneratedCertificateIsTrustedThroughThePrivateCa)
{
    // The TLS files are placed under the fixture's fresh data folder, so each test generates its
    // own CA and server certificate pair.
    TlsFiles files = defaultTlsFiles(dataDir_);
    generateTlsFiles(files);
    // The server key must not be readable by the file's group; the mask keeps only that one
    // permission bit, so any other permission is ignored here.
    EXPECT_EQ(std::filesystem::status(files.serverKey).permissions() & std::filesystem::perms::group_read,
              std::filesystem::perms::none);

    // Port 0 lets the system choose a free port, which port() then reports for the clients below.
    BackgroundServer server(*app_, "127.0.0.1", 0, serverLimits(),
                            TlsConfig{files.serverCert.string(), files.serverKey.string()});
    int port = server.port();

    httplib::SSLClient trusted("127.0.0.1", port);
    trusted.set_ca_cert_path(files.caCert.c_str());
    trusted.enable_server_certificate_verification(true);
    auto answer = trusted.Get("/api/students", {{"Authorization", "Bearer " + token_}});
    ASSERT_TRUE(answer) << httplib::to_string(answer.error());
    EXPECT_EQ(answer->status, 200);

    httplib::SSLClient untrusted("127.0.0.1", port);
    untrusted.enable_server_certificate_verification(true);
    // The server certificate is given as the only trust anchor, so verification cannot build a
    // chain to the private CA that signed it and the request fails.
    untrusted.set_ca_cert_path(files.serverCert.c_str()); // not the CA
    EXPECT_FALSE(untrusted.Get("/api/students"));
}

TEST_F(ToolsTest, DemoDataIsDeterministicAndShowsEveryStatus)
{
    auto seed = [&](Connection& target, const std::filesystem::path& photos) {
        migrate(target);
        // Seed 7 and the fixture's clock are fixed, so two runs on empty databases are expected to
        // write identical rows.
        DemoSeeder seeder(target, photos, 7, std::chrono::system_clock::time_point(std::chrono::seconds(nowSeconds_.load())));
        return seeder.run(120);
    };
    auto summary = seed(db(), dataDir_ / "photos");
    EXPECT_EQ(summary.students, 120);
    EXPECT_GT(summary.photos, 0);

    Connection copy(dataDir_ / "second.db");
    seed(copy, dataDir_ / "photos2");
    auto fingerprint = [](Connection& c) {
        // Produces one text per database, joining each student's id, first name, net amount and
        // paid amount, and the two texts are compared whole.
        auto q = c.prepare("SELECT group_concat(s.id || s.first_name || a.net_amount || a.paid_amount, ',') FROM "
                           "students s JOIN financial_accounts a ON a.student_id = s.id ORDER BY s.id");
        q.step();
        return q.text(0);
    };
    EXPECT_EQ(fingerprint(db()), fingerprint(copy));

    for (const char* filter : {"paid", "partial", "unpaid"})
        EXPECT_GT(get(std::string("/api/students?filter=") + filter).body["meta"]["total"], 0) << filter;
    EXPECT_GT(get("/api/reports/late-payers").body["meta"]["total"], 0);
    int monthsWithMoney = 0;
    json report = get("/api/reports/dashboard").body;
    for (const auto& month : report["data"]["financial_collection_last_12_months"])
        monthsWithMoney += month["amount"].get<double>() > 0;
    // At least 6 of the 12 monthly totals must be above zero, so the seeded payments are spread
    // over the year.
    EXPECT_GE(monthsWithMoney, 6);
    // Seeding a database that already holds data must throw rather than add to it.
    EXPECT_THROW(seed(db(), dataDir_ / "photos"), std::runtime_error) << "only an empty database";
}

} // namespace vestra::test
