/*
 * Tests the student endpoints end to end through ServerTest's helpers (createStudent, studentBody,
 * pay, setRegistered), with nowSeconds_ controlling the server's clock. The tests cover creation
 * from JSON and multipart forms, the net amount rule, storing and checking photos, repeated
 * creation with the same client id, updates sent as POST with _method, soft deletion, and list
 * filters, search and paging. Further tests cover the late payer rule, refusal of malformed and
 * out-of-range input, tolerant search across spelling variants, the migration step that refills
 * normalised names, and the name-parts table that must follow every write of a name.
 */
#include "test_server.h"

#include "core/schema.h"
#include "support/search_pairs.h"

#include <functional>
#include <map>

namespace vestra::test {

using StudentsTest = ServerTest;

TEST_F(StudentsTest, CreateAsJsonKeepsTheClientIdAndComputesTheFigures)
{
    // transport_fees arrives as the string "20" and is still read as a number.
    json student = createStudent({{"transportation_type", "bus"},
                                  {"base_amount", 100.0},
                                  {"discount", 10},
                                  {"transport_fees", "20"}});
    // The id the client sent is kept as the student's id.
    EXPECT_EQ(student["id"], testUuid(1));
    EXPECT_EQ(student["first_name"], "سامر");
    EXPECT_EQ(student["birth_date"], "2016-03-07");
    EXPECT_EQ(student["stage"], json({{"id", 2}, {"name", "ابتدائي"}}));
    EXPECT_EQ(student["grade"]["educational_stage_id"], 2);
    EXPECT_TRUE(student["profile_image"].is_null());
    const json& account = student["financial_account"];
    // Net = 100 - 10 % of 100 + 20 (bus); what the client claimed is ignored.
    EXPECT_DOUBLE_EQ(account["net_amount"].get<double>(), 110.0);
    EXPECT_DOUBLE_EQ(account["paid_amount"].get<double>(), 0.0);
    EXPECT_DOUBLE_EQ(account["remaining_amount"].get<double>(), 110.0);
    EXPECT_EQ(account["status"], "unpaid");
    EXPECT_TRUE(account["payments"].empty());
}

// The discount applies to the base fee only, and transport fees are added only for bus students.
// With a 25% discount, 1,000,000 becomes 750,000, plus 300,000 bus fees = 1,050,000.
TEST_F(StudentsTest, NetDueRule)
{
    struct Case {
        const char* transport;
        double base, discount, fee, net;
    } cases[] = {
        {"walk", 1000000, 0, 300000, 1000000}, // transport only for bus
        {"bus", 1000000, 0, 300000, 1300000},
        {"bus", 1000000, 25, 300000, 1050000},
        {"walk", 999999, 100, 0, 0},
    };
    for (const auto& c : cases) {
        json s = createStudent({{"transportation_type", c.transport},
                                {"base_amount", c.base},
                                {"discount", c.discount},
                                {"transport_fees", c.fee}});
        EXPECT_DOUBLE_EQ(s["financial_account"]["net_amount"].get<double>(), c.net) << c.transport << c.base;
    }
}

TEST_F(StudentsTest, MultipartCreateStoresThePhoto)
{
    std::string png = tinyPng();
    // Each part is given as name, value, file name and content type; the photo's file name uses an
    // upper-case extension.
    Reply reply = postMultipart("/api/students", {{"id", testUuid(50), "", ""},
                                                  {"first_name", "لين", "", ""},
                                                  {"educational_stage_id", "1", "", ""},
                                                  {"grade_id", "2", "", ""},
                                                  {"mother_name", "", "", ""},
                                                  {"base_amount", "250.0", "", ""},
                                                  {"gender", "female", "", ""},
                                                  {"profile_image", png, "a.PNG", "image/png"}});
    ASSERT_EQ(reply.status, 201) << reply.raw;
    const json& s = reply.body["data"];
    EXPECT_TRUE(s["mother_name"].is_null()) << "an empty form field is absent";
    ASSERT_TRUE(s["profile_image"].is_string());
    EXPECT_FALSE(s["profile_image"].get<std::string>().empty());

    auto cli = client();
    // The stored photo is served back under the student's id with the exact bytes sent and an
    // image content type. A student registered without a photo gets 404 there.
    auto photo = cli.Get("/api/students/photo/" + testUuid(50), {{"Authorization", "Bearer " + token_}});
    ASSERT_TRUE(photo);
    EXPECT_EQ(photo->status, 200);
    EXPECT_EQ(photo->body, png);
    EXPECT_EQ(photo->get_header_value("Content-Type"), "image/png");

    EXPECT_EQ(get("/api/students/photo/" + createStudent()["id"].get<std::string>()).status, 404);
}

TEST_F(StudentsTest, PhotoMustBeAnImageOfAtMostFiveMegabytes)
{
    // The declared content type says image, but the bytes are text, so the photo is refused with a
    // per-field error.
    Reply text = postMultipart("/api/students", {{"first_name", "لين", "", ""},
                                                 {"grade_id", "2", "", ""},
                                                 {"profile_image", "<?php echo 1;", "a.png", "image/png"}});
    EXPECT_EQ(text.status, 422);
    EXPECT_TRUE(text.body["errors"].contains("profile_image"));

    // More than five megabytes is refused with 413, not a validation 422.
    std::string big = tinyPng() + std::string(5 * 1024 * 1024, 'x');
    Reply large = postMultipart("/api/students", {{"first_name", "لين", "", ""},
                                                  {"grade_id", "2", "", ""},
                                                  {"profile_image", big, "a.png", "image/png"}});
    EXPECT_EQ(large.status, 413);

    // A few hundred bytes that would decode to 50,000 x 50,000 pixels, and
    // headers cut short: refused from the header, before any decoding.
    std::string png = tinyPng();
    // The PNG's bytes are overwritten from offset 16 for 8 bytes. The loop also tries a 20-byte
    // cut-off PNG and a short JPEG-like header; each must fail as a profile_image validation
    // error.
    std::string huge = png;
    huge.replace(16, 8, std::string("\x00\x00\xC3\x50\x00\x00\xC3\x50", 8));
    std::string hugeJpeg = std::string("\xFF\xD8\xFF\xC0\x00\x11\x08\xC3\x50\xC3\x50\x03", 12) + std::string(20, '\0');
    for (const auto& bytes : {huge, hugeJpeg, png.substr(0, 20), std::string("\xFF\xD8\xFF\xDA\x00\x02", 6)}) {
        Reply refused = postMultipart("/api/students", {{"first_name", "لين", "", ""},
                                                        {"grade_id", "2", "", ""},
                                                        {"profile_image", bytes, "a.png", "image/png"}});
        EXPECT_EQ(refused.status, 422) << refused.raw;
        EXPECT_TRUE(refused.body["errors"].contains("profile_image"));
    }
    // None of the refused uploads left a student behind.
    EXPECT_EQ(get("/api/students").body["meta"]["total"], 0);
}

TEST_F(StudentsTest, RepeatedCreateAnswersTheExistingStudent)
{
    json body = studentBody();
    EXPECT_EQ(post("/api/students", body).status, 201);
    Reply repeat = post("/api/students", body);
    // The same body a second time answers 200 with the student already stored, and adds no second
    // row.
    EXPECT_EQ(repeat.status, 200);
    EXPECT_EQ(repeat.body["data"]["id"], body["id"]);
    EXPECT_EQ(get("/api/students").body["meta"]["total"], 1);

    body["first_name"] = "غيره";
    Reply conflict = post("/api/students", body);
    // The same id with different content is refused with an error on id.
    EXPECT_EQ(conflict.status, 422);
    EXPECT_TRUE(conflict.body["errors"].contains("id"));
}

TEST_F(StudentsTest, UpdateThroughPostWithMethodPut)
{
    json s = createStudent({{"base_amount", 500000.0}});
    std::string path = "/api/students/" + s["id"].get<std::string>();
    // Sent as POST, the _method field turns the request into an update; the new base fee becomes
    // the new net of 800,000.
    json body = studentBody({{"id", s["id"]}, {"first_name", "رامي"}, {"base_amount", 800000.0}, {"_method", "PUT"}});
    Reply reply = post(path, body);
    ASSERT_EQ(reply.status, 200) << reply.raw;
    EXPECT_EQ(reply.body["data"]["first_name"], "رامي");
    EXPECT_DOUBLE_EQ(reply.body["data"]["financial_account"]["net_amount"].get<double>(), 800000.0);

    // Moving the clock forward makes the new photo's updated_at differ from the previous reply's.
    nowSeconds_ += 5;
    // The multipart update sends only some fields: an empty one clears its field, and fields left
    // out keep their values.
    Reply form = postMultipart(path, {{"father_name", "", "", ""}, {"_method", "PUT", "", ""},
                                      {"profile_image", tinyPng(), "b.png", "image/png"}});
    ASSERT_EQ(form.status, 200) << form.raw;
    EXPECT_TRUE(form.body["data"]["father_name"].is_null());
    EXPECT_EQ(form.body["data"]["first_name"], "رامي") << "fields not sent stay";
    EXPECT_TRUE(form.body["data"]["profile_image"].is_string());
    EXPECT_NE(form.body["data"]["updated_at"], reply.body["data"]["updated_at"]) << "a new photo gets a new version";

    // A POST to a student's path with no _method is refused with 405.
    EXPECT_EQ(post(path, studentBody()).status, 405) << "POST without _method";
    EXPECT_EQ(post("/api/students/no-such-id", body).status, 404);
    Reply invalid = post(path, json{{"_method", "PUT"}, {"grade_id", 99}});
    EXPECT_EQ(invalid.status, 422);
}

TEST_F(StudentsTest, DeleteIsSoftAndKeepsPayments)
{
    json s = createStudent();
    pay(s, 1000, "R-1");
    std::string path = "/api/students/" + s["id"].get<std::string>();
    // One student, as the list shows it, with its payments.
    Reply one = get(path);
    EXPECT_EQ(one.status, 200);
    EXPECT_EQ(one.body["data"]["id"], s["id"]);
    EXPECT_EQ(one.body["data"]["financial_account"]["payments"].size(), 1u);
    EXPECT_EQ(one.body["data"]["father_phone"], s["father_phone"]);
    // The delete only marks the student. The payment row stays, and the deletion is recorded once
    // in the audit log.
    EXPECT_EQ(del(path).status, 200);
    EXPECT_EQ(get(path).status, 404);
    EXPECT_EQ(get(path).body["code"], "not_found");
    // A second delete of the same student finds nothing and gives 404.
    EXPECT_EQ(del(path).status, 404);
    EXPECT_EQ(get("/api/students").body["meta"]["total"], 0);
    EXPECT_EQ(get("/api/financial-accounts").body["meta"]["total"], 0);
    auto q = db().prepare("SELECT COUNT(*) FROM payments");
    q.step();
    EXPECT_EQ(q.int64(0), 1);
    auto audit = db().prepare("SELECT COUNT(*) FROM audit_log WHERE action = 'delete' AND entity = 'student'");
    audit.step();
    EXPECT_EQ(audit.int64(0), 1);
}

TEST_F(StudentsTest, ListFiltersSearchPagingAndMeta)
{
    // Each student is created one second after the last, so the newest-first order is fixed and b,
    // created last, comes first.
    for (int i = 0; i < 23; ++i) {
        nowSeconds_ += 1;
        createStudent({{"first_name", "طالب" + std::to_string(i)}, {"grade_id", 13}, {"educational_stage_id", 4}});
    }
    json a = createStudent({{"first_name", "أحمد"}, {"last_name", "العلي"}, {"grade_id", 1}, {"educational_stage_id", 1}});
    json b = createStudent({{"first_name", "علي"}, {"last_name", "أحمد"}, {"grade_id", 1}, {"educational_stage_id", 1}});
    pay(a, 1000000, "P-1");
    pay(b, 10, "P-2");

    json page1 = get("/api/students").body;
    // 25 students at 20 per page give 2 pages. The second page holds the last 5, and a page past
    // the end is empty rather than an error.
    EXPECT_EQ(page1["meta"]["total"], 25);
    EXPECT_EQ(page1["meta"]["per_page"], 20);
    EXPECT_EQ(page1["meta"]["last_page"], 2);
    EXPECT_EQ(page1["meta"]["current_page"], 1);
    EXPECT_EQ(page1["data"].size(), 20u);
    EXPECT_EQ(page1["data"][0]["id"], b["id"]) << "newest first";
    EXPECT_EQ(get("/api/students?page=2").body["data"].size(), 5u);
    EXPECT_EQ(get("/api/students?page=3").body["data"].size(), 0u);

    struct Case {
        std::string query;
        int total;
    } cases[] = {
        {"stage_id=1", 2},
        {"stage_id=4", 23},
        {"search=%D8%A3%D8%AD%D9%85%D8%AF", 2},                          // أحمد
        {"search=%D8%A7%D9%84%D8%B9%D9%84%D9%8A%20%D8%A3%D8%AD%D9%85%D8%AF", 1}, // العلي أحمد
        {"filter=paid", 1},
        {"filter=partial", 1},
        {"filter=unpaid", 23},
        {"stage_id=1&filter=unpaid", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(get("/api/students?" + c.query).body["meta"]["total"], c.total) << c.query;

    // A zero or non-numeric page, a non-numeric stage and an unknown filter name are each refused
    // with 422.
    for (const char* bad : {"page=0", "page=x", "stage_id=abc", "filter=whatever"})
        EXPECT_EQ(get(std::string("/api/students?") + bad).status, 422) << bad;
}

TEST_F(StudentsTest, LatePayersRule)
{
    // Defaults: 90 days, at most 2,000,000 paid; school year from 2026-09-01;
    // today is 2026-12-16 (106 days after the start).
    struct Case {
        const char* name;
        double net;
        double paid;
        const char* registered;
        bool late;
    } cases[] = {
        {"owes, nothing paid, registered before the year", 3000000, 0, "2026-05-01", true},
        {"paid more than the limit", 3000000, 2500000, "2026-05-01", false},
        {"paid exactly the limit", 3000000, 2000000, "2026-05-01", true},
        {"nothing remaining", 1000000, 1000000, "2026-05-01", false},
        {"registered 60 days ago", 3000000, 0, "2026-10-17", false},
        {"registered exactly 90 days ago", 3000000, 0, "2026-09-17", true},
    };
    int n = 0;
    for (const auto& c : cases) {
        // The default discount and transport are relied on so that base_amount becomes the
        // student's net here.
        json s = createStudent({{"first_name", c.name}, {"base_amount", c.net}});
        if (c.paid > 0)
            pay(s, c.paid, "L-" + std::to_string(++n));
        setRegistered(s["id"], c.registered);
    }
    json late = get("/api/reports/late-payers").body;
    std::set<std::string> names;
    for (const auto& s : late["data"])
        names.insert(s["first_name"].get<std::string>());
    for (const auto& c : cases)
        EXPECT_EQ(names.contains(c.name), c.late) << c.name;
    EXPECT_EQ(late["meta"]["total"], 3);

    json stricter = {{"late_days_threshold", 100}, {"late_max_paid_amount", 0}};
    // With 100 days and nothing paid allowed, only the first case remains late. The one registered
    // 90 days ago falls short of 100, and the one that paid exactly the old limit has now paid
    // more than 0.
    ASSERT_EQ(post("/api/settings/late-payers", stricter).status, 200);
    EXPECT_EQ(get("/api/reports/late-payers").body["meta"]["total"], 1);
}

TEST_F(StudentsTest, BadInputNeverCrashes)
{
    auto cli = client();
    httplib::Headers auth = {{"Authorization", "Bearer " + token_}};
    // Cut-off JSON gives 400 with a JSON message rather than a crash.
    auto malformed = cli.Post("/api/students", auth, "{\"first_name\": ", "application/json");
    ASSERT_TRUE(malformed);
    EXPECT_EQ(malformed->status, 400);
    EXPECT_TRUE(json::parse(malformed->body).contains("message"));

    // Valid JSON that is not an object is refused with 400 as well.
    auto notObject = cli.Post("/api/payments", auth, "[1,2]", "application/json");
    EXPECT_EQ(notObject->status, 400);

    // A 2 MiB string and a 7 MiB body both get 413. Parsing with exceptions off yields a discarded
    // value on failure, so contains("message") also shows that the 413 answer is JSON.
    std::string huge = "{\"first_name\": \"" + std::string(2 * 1024 * 1024, 'a') + "\"}";
    auto large = cli.Post("/api/students", auth, huge, "application/json");
    ASSERT_TRUE(large);
    EXPECT_EQ(large->status, 413);
    auto enormous = cli.Post("/api/students", auth, std::string(7 * 1024 * 1024, ' '), "application/json");
    ASSERT_TRUE(enormous);
    EXPECT_EQ(enormous->status, 413);
    EXPECT_TRUE(json::parse(enormous->body, nullptr, false).contains("message"));

    // Wrong types and out-of-range values each get 422 with an errors object: an impossible date,
    // a birth year outside the allowed span, fees or discount beyond their limits, an unknown
    // gender or section, and an id containing path characters.
    json wrongTypes[] = {
        studentBody({{"grade_id", "five"}}),
        studentBody({{"first_name", json::array({1})}}),
        studentBody({{"base_amount", json::object()}}),
        studentBody({{"discount", 150}}),
        studentBody({{"base_amount", -1}}),
        studentBody({{"birth_date", "2016-02-30"}}),
        studentBody({{"birth_date", "1899-05-01"}}),
        studentBody({{"birth_date", "2101-01-01"}}),
        studentBody({{"base_amount", 100'000'001}}),
        studentBody({{"transportation_type", "bus"}, {"transport_fees", 1e9}}),
        studentBody({{"gender", "x"}}),
        studentBody({{"section_id", 999}}),
        studentBody({{"id", "../etc"}}),
    };
    for (const auto& body : wrongTypes) {
        Reply reply = post("/api/students", body);
        EXPECT_EQ(reply.status, 422) << body.dump();
        EXPECT_TRUE(reply.body["errors"].is_object());
    }
    Reply unknown = get("/api/no-such-path");
    EXPECT_EQ(unknown.status, 404);
    EXPECT_TRUE(unknown.body.contains("message"));
    // None of the refused bodies created a student.
    EXPECT_EQ(get("/api/students").body["meta"]["total"], 0);
}

// Every query of the shared search pairs, as typed, against names stored
// with every spelling variant; then the normalised column after an edit.
TEST_F(StudentsTest, ArabicTolerantSearch)
{
    std::map<std::string, std::string> ids;
    // The shared list registers one student per spelling; ids maps each entry's key to the student
    // id the server returned.
    for (const auto& s : test::kSearchStudents) {
        nowSeconds_ += 1;
        json created = createStudent({{"first_name", s.firstName}, {"father_name", s.fatherName},
                                      {"last_name", s.lastName}});
        ids[s.key] = created["id"].get<std::string>();
    }
    for (const auto& pair : test::kSearchPairs) {
        for (const char* path : {"/api/students", "/api/financial-accounts"}) {
            // per_page=500 puts every student on one page. Account rows name their student as
            // student_id and student rows as id, hence the two lookups.
            Reply reply = get(std::string(path) + "?per_page=500&search=" + httplib::detail::encode_query_param(pair.query));
            ASSERT_EQ(reply.status, 200) << pair.query;
            bool found = false;
            for (const auto& row : reply.body["data"]) {
                std::string id = row.contains("student_id") ? row["student_id"].get<std::string>()
                                                            : row["id"].get<std::string>();
                found = found || id == ids[pair.key];
            }
            EXPECT_EQ(found, pair.found) << path << " " << pair.query;
        }
    }

    // An edit rewrites the searched name.
    json renamed = studentBody({{"first_name", "بشرى"}, {"father_name", "إبراهيم"}, {"last_name", "العلي"}});
    // After the rename, the old name no longer matches, and the new name, written with a different
    // final letter, still finds the student.
    ASSERT_EQ(put("/api/students/" + ids["ahmad"], renamed).status, 200);
    EXPECT_EQ(get("/api/students?search=" + httplib::detail::encode_query_param("احمد")).body["meta"]["total"], 0);
    EXPECT_EQ(get("/api/students?search=" + httplib::detail::encode_query_param("بشري العلي")).body["meta"]["total"], 1);
}

TEST_F(StudentsTest, PerPage)
{
    for (int i = 0; i < 7; ++i) {
        nowSeconds_ += 1;
        createStudent({{"first_name", "طالب" + std::to_string(i)}});
    }
    struct Case {
        const char* query;
        int status;
        std::size_t rows;
        int perPage;
        int lastPage;
    } cases[] = {
        {"", 200, 7, 20, 1},
        {"per_page=3", 200, 3, 3, 3},
        {"per_page=3&page=3", 200, 1, 3, 3},
        {"per_page=500", 200, 7, 500, 1},
        {"per_page=1", 200, 1, 1, 7},
        {"per_page=0", 422, 0, 0, 0},
        {"per_page=501", 422, 0, 0, 0},
        {"per_page=-5", 422, 0, 0, 0},
        {"per_page=x", 422, 0, 0, 0},
        {"per_page=", 200, 7, 20, 1}, // empty means absent, as for every list parameter
    };
    for (const char* path : {"/api/students?", "/api/financial-accounts?", "/api/reports/late-payers?"}) {
        for (const auto& c : cases) {
            Reply reply = get(std::string(path) + c.query);
            ASSERT_EQ(reply.status, c.status) << path << c.query;
            if (c.status != 200) {
                EXPECT_TRUE(reply.body["errors"].contains("per_page")) << reply.raw;
                continue;
            }
            if (std::string(path).find("late") != std::string::npos)
                continue; // nobody is late yet: the paging figures alone are checked above
            EXPECT_EQ(reply.body["data"].size(), c.rows) << path << c.query;
            EXPECT_EQ(reply.body["meta"]["per_page"], c.perPage) << path << c.query;
            EXPECT_EQ(reply.body["meta"]["last_page"], c.lastPage) << path << c.query;
        }
    }
}

// A file written before the normalised names: the "search names" step
// refills them and the old spelling variants are found.
TEST_F(StudentsTest, SearchNamesStepRefillsOlderRows)
{
    json s = createStudent({{"first_name", "أسامة"}, {"last_name", "الحلبي"}});
    // Storing raw, un-normalised names and dropping the index makes the file look as if the search
    // names step had never run.
    db().exec("UPDATE students SET search_name = first_name || ' ' || last_name");
    db().exec("DROP INDEX students_search");
    // Back to the version before the step, then that step alone (the later
    // steps' tables are already there).
    db().exec("PRAGMA user_version = 1");
    migrateTo(db(), 2);
    EXPECT_EQ(schemaVersion(db()), 2);
    EXPECT_EQ(get("/api/students?search=" + httplib::detail::encode_query_param("اسامه")).body["meta"]["total"], 1);
    // The count and the newest-first page both read the names from the
    // index (the list queries name it: the listing order alone is narrower).
    for (const char* select : {"SELECT COUNT(*)", "SELECT s.first_name"}) {
        // INDEXED BY makes the plan use the index or fail to prepare. Column 3 of EXPLAIN QUERY
        // PLAN is the step's text, and no TEMP B-TREE means the index itself gives the created_at
        // order with no separate sort.
        auto plan = db().prepare(std::string("EXPLAIN QUERY PLAN ") + select +
                                 " FROM students s INDEXED BY students_search WHERE s.deleted_at IS NULL"
                                 " AND instr(s.search_name, 'x') > 0"
                                 " ORDER BY s.created_at DESC LIMIT 20");
        std::string steps;
        while (plan.step())
            steps += plan.text(3) + "\n";
        EXPECT_NE(steps.find("students_search"), std::string::npos) << steps;
        EXPECT_EQ(steps.find("TEMP B-TREE"), std::string::npos) << steps;
    }
}

// The names' search index follows every write of a name: a registration,
// an edit, a deletion (soft: the student leaves the results; a removed row
// leaves the index).
TEST_F(StudentsTest, TheNamesSearchIndexFollowsEveryWrite)
{
    json s = createStudent({{"first_name", "سامر"}, {"last_name", "الحلبي"}});
    // Returns the list's total as JSON, compared below with plain integers.
    auto found = [&](const std::string& words) {
        return get("/api/students?search=" + httplib::detail::encode_query_param(words)).body["meta"]["total"];
    };
    struct Step {
        const char* what;
        std::function<void()> write;
        std::vector<std::pair<std::string, int>> searches;
    };
    const std::string path = "/api/students/" + s["id"].get<std::string>();
    const std::vector<Step> steps = {
        {"registered", [] {}, {{"سامر", 1}, {"امر الحلب", 1}, {"مر", 1}, {"باسل", 0}}},
        {"renamed",
         [&] { ASSERT_EQ(post(path, {{"_method", "PUT"}, {"first_name", "باسل"}}).status, 200); },
         {{"سامر", 0}, {"باسل الحلبي", 1}, {"اسل", 1}, {"لبي", 1}}},
        {"deleted", [&] { ASSERT_EQ(del(path).status, 200); }, {{"باسل", 0}, {"الحلبي", 0}}},
    };
    for (const auto& step : steps) {
        step.write();
        for (const auto& [words, total] : step.searches)
            EXPECT_EQ(found(words), total) << step.what << ": " << words;
    }
    // Counts the name-part rows for the student's rowid; -1 would mean the count query gave no
    // row.
    auto parts = [&] {
        auto q = db().prepare("SELECT COUNT(*) FROM student_name_parts WHERE student = "
                              "(SELECT rowid FROM students WHERE id = ?)");
        q.bindAll(s["id"].get<std::string>());
        return q.step() ? q.int64(0) : -1;
    };
    EXPECT_GT(parts(), 0);
    auto rowid = db().prepare("SELECT rowid FROM students WHERE id = ?");
    rowid.bindAll(s["id"].get<std::string>());
    ASSERT_TRUE(rowid.step());
    std::int64_t student = rowid.int64(0);
    // The statement is reset before the hard delete so it holds nothing open on the table.
    rowid.reset();
    // Foreign keys are off, so no cascade runs: the name parts must vanish through the delete
    // itself.
    db().exec("PRAGMA foreign_keys = OFF");
    db().prepare("DELETE FROM students WHERE id = ?").bindAll(s["id"].get<std::string>()).run();
    db().exec("PRAGMA foreign_keys = ON");
    auto left = db().prepare("SELECT COUNT(*) FROM student_name_parts WHERE student = ?");
    left.bindAll(student);
    ASSERT_TRUE(left.step());
    EXPECT_EQ(left.int64(0), 0);
}

} // namespace vestra::test
