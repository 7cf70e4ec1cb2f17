/*
 * Fills an empty database with made-up students, fees and payments for demonstration. uuid draws
 * from rng_, which is seeded in the constructor, and every time is an offset back from now_ rather
 * than a clock reading. run works inside one transaction, committed only at the end. It refuses a
 * database that already has students, adds sections and transport sectors, and builds each student
 * through readStudentInput and StudentRepository. It then inserts the collected payments in time
 * order and recomputes each account's paid amount from them.
 */
#include "demo/demo_seeder.h"

#include "core/money.h"
#include "core/time_util.h"
#include "demo/png_writer.h"
#include "domain/audit_log.h"
#include "domain/photo_store.h"
#include "domain/student_input.h"
#include "domain/student_repository.h"
#include "security/tokens.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <stdexcept>

namespace vestra {

namespace {

using namespace std::chrono;

constexpr std::array kBoys = {"محمد", "أحمد", "عمر", "خالد", "يوسف", "علي", "حسن", "سامر", "باسل", "رامي",
                              "مازن", "فادي", "طارق", "ماهر", "كريم", "زياد", "نزار", "وسيم", "أيهم", "جود",
                              "عبد الرحمن", "معاذ", "إياد", "هادي", "شادي", "ليث", "مجد", "حمزة", "أنس", "عمار"};
constexpr std::array kGirls = {"سارة", "ريم", "لين", "نور", "هبة", "رنا", "لمى", "جنى", "مريم", "شام",
                               "تالا", "ديما", "رهف", "سلمى", "يارا", "غنى", "ملك", "بتول", "آية", "دانة",
                               "راما", "لارا", "هيا", "ميس", "روان", "زينة", "حلا", "ياسمين", "نايا", "قمر"};
constexpr std::array kFamilies = {"الحلبي", "الشامي", "الخطيب", "العلي", "المصري", "الدمشقي", "الأحمد",
                                  "السيد", "النجار", "الحداد", "القباني", "العطار", "الساعاتي", "الطباع",
                                  "الكردي", "الحمصي", "الزعبي", "المحمد", "الجاجة", "البيطار", "السمان",
                                  "الخياط", "الشهابي", "العظمة", "مردم", "القوتلي", "الأيوبي", "الرفاعي"};
constexpr std::array kMothers = {"فاطمة", "خديجة", "سعاد", "منى", "رغد", "هالة", "وفاء", "عبير", "لبنى",
                                 "سمر", "رولا", "ميساء", "نسرين", "ريما", "غادة", "هناء", "إيمان", "أمل"};
constexpr std::array kSectors = {"المزة", "كفرسوسة", "المالكي", "باب توما", "ركن الدين", "جرمانا"};
constexpr std::array kTeachers = {"أ. سمر", "أ. رنا", "أ. خالد", "أ. منى", "أ. ماهر", "أ. هالة"};
constexpr std::array kDiscountReasons = {"خصم أخوة", "أبناء المعلمين", "تفوق دراسي", "حالة اجتماعية"};
constexpr std::array kDiscounts = {10.0, 15.0, 20.0, 25.0, 50.0};

// Yearly base fee of a grade, in pounds.
Cents baseFeeFor(std::int64_t stage, std::int64_t grade)
{
    // Indexed by stage id, which must lie in 0 to 4; e.g. stage 2, grade 5 gives (2,500,000 +
    // 250,000) × 100 = 275,000,000 cents.
    static constexpr std::array<std::int64_t, 5> byStage = {0, 1'500'000, 2'500'000, 3'000'000, 3'500'000};
    return (byStage[static_cast<std::size_t>(stage)] + grade * 50'000) * 100;
}

// Rounds down to a multiple of step but never below one step: with step 25,000, 30,000 gives
// 25,000 and 10,000 also gives 25,000.
Cents roundTo(Cents cents, Cents step) { return std::max(step, cents / step * step); }

} // namespace

// db_ is held by reference, so the connection must outlive the seeder.
DemoSeeder::DemoSeeder(Connection& db, std::filesystem::path photoDir, std::uint64_t seed,
                       system_clock::time_point now)
    : db_(db), photoDir_(std::move(photoDir)), rng_(seed), now_(now)
{
}

// Formats 128 random bits as a version-4 UUID: the "4" digit is fixed in the format, and the
// fourth group keeps 14 random bits with the top two set to 10 by the 0x8000.
std::string DemoSeeder::uuid()
{
    char buffer[40];
    std::uint64_t a = rng_(), b = rng_();
    std::snprintf(buffer, sizeof buffer, "%08llx-%04llx-4%03llx-%04llx-%012llx",
                  static_cast<unsigned long long>(a >> 32), static_cast<unsigned long long>((a >> 16) & 0xffff),
                  static_cast<unsigned long long>(a & 0xfff),
                  static_cast<unsigned long long>(0x8000 | ((b >> 48) & 0x3fff)),
                  static_cast<unsigned long long>(b & 0xffffffffffffULL));
    return buffer;
}

// e.g. phone("09", 8) gives ten characters beginning with 09.
std::string DemoSeeder::phone(const char* prefix, int digits)
{
    std::string out = prefix;
    for (int i = 0; i < digits; ++i)
        out += static_cast<char>('0' + below(10));
    return out;
}

void DemoSeeder::addLists()
{
    // INSERT OR IGNORE skips a row that breaks a constraint instead of failing the whole
    // transaction.
    auto section = db_.prepare("INSERT OR IGNORE INTO sections (name, grade_id, capacity, created_at) VALUES (?, ?, 30, ?)");
    std::string at = isoTimestamp(now_);
    // Two sections for each of grades 1 to 15. run picks section_id as (grade - 1) * 2 + 1 or + 2,
    // which matches these rows only when they get ids 1 to 30 in this loop order; e.g. grade 3
    // then gets 5 and 6.
    for (int grade = 1; grade <= 15; ++grade)
        for (const char* name : {"شعبة 1", "شعبة 2"}) {
            section.bindAll(name, grade, at).run();
            // reset lets the same prepared statement run again with the next values.
            section.reset();
        }
    auto sector = db_.prepare("INSERT OR IGNORE INTO transportation_sectors (name, created_at) VALUES (?, ?)");
    for (const char* name : kSectors) {
        sector.bindAll(name, at).run();
        sector.reset();
    }
}

std::string DemoSeeder::photoFor(int index)
{
    // A soft two-colour avatar: a circle on a tinted background.
    std::array<Rgb, 4> tints = {{{201, 147, 58}, {20, 129, 117}, {21, 101, 192}, {198, 40, 40}}};
    // Students get their tint by index modulo 4.
    Rgb fg = tints[static_cast<std::size_t>(index) % tints.size()];
    std::string png = makePng(96, 96, [&](int x, int y) {
        // The head is a circle of radius 18 centred at (48, 40). The body is a circle of radius 38
        // centred at y = 100, below the 96-pixel image, so only its top shows, as shoulders.
        int dx = x - 48, dy = y - 40;
        bool head = dx * dx + dy * dy < 18 * 18;
        int bx = x - 48, by = y - 100;
        bool body = bx * bx + by * by < 38 * 38;
        return head || body ? fg : Rgb{245, 232, 224};
    });
    return savePhoto(photoDir_, png, "png");
}

DemoSeeder::Summary DemoSeeder::run(int studentCount)
{
    Transaction tx(db_);
    bool empty = [&] {
        auto existing = db_.prepare("SELECT COUNT(*) FROM students");
        // A failed step counts as not empty, so the seeder refuses to run.
        return existing.step() && existing.int64(0) == 0;
    }();
    if (!empty)
        throw std::runtime_error("the database already holds students; seed-demo fills only an empty one");
    addLists();

    std::string today = isoDate(now_);
    StudentRepository repo(db_);
    Summary summary;
    struct Pending {
        std::int64_t account;
        Cents amount;
        std::string date;
        std::string at;
    };
    std::vector<Pending> payments;

    for (int i = 0; i < studentCount; ++i) {
        bool girl = chance(48);
        std::int64_t grade = 1 + static_cast<std::int64_t>(below(15));
        json fields = {
            {"first_name", girl ? pick(kGirls) : pick(kBoys)},
            {"father_name", pick(kBoys)},
            {"grandfather_name", pick(kBoys)},
            {"last_name", pick(kFamilies)},
            {"mother_name", std::string(pick(kMothers)) + " " + pick(kFamilies)},
            {"gender", girl ? "female" : "male"},
            {"grade_id", grade},
            {"section_id", (grade - 1) * 2 + 1 + static_cast<std::int64_t>(below(2))},
            {"transportation_type", chance(55) ? "bus" : "walk"},
            {"transportation_sector_id", 1 + static_cast<std::int64_t>(below(kSectors.size()))},
            {"academic_status", "regular"},
            {"health_status", chance(90) ? "healthy" : "allergy"},
            {"installments_count", pick(std::array{1, 2, 3, 4})},
            {"mother_phone", phone("09", 8)},
            {"father_phone", phone("09", 8)},
            {"teacher", pick(kTeachers)},
        };
        if (chance(60))
            fields["landline_phone"] = phone("011", 7);
        // Birth year follows the grade: kindergarten at 4 to 6, grade 1 at 6.
        int age = grade <= 3 ? static_cast<int>(grade) + 3 : static_cast<int>(grade) + 2;
        int birthYear = static_cast<int>(year_month_day(floor<days>(now_)).year()) - age;
        char birth[16];
        // Days stop at 28, so every month gives a real date.
        std::snprintf(birth, sizeof birth, "%04d-%02d-%02d", birthYear, 1 + static_cast<int>(below(12)),
                      1 + static_cast<int>(below(28)));
        fields["birth_date"] = birth;

        StudentRow row;
        ValidationErrors errors;
        // Goes through the same reader as API input, which also fills row.stageId used just below;
        // any validation error throws before commit.
        readStudentInput(db_, fields, row, errors);
        errors.throwIfAny();
        row.account.baseFee = baseFeeFor(row.stageId, grade);
        if (row.transportationType == "bus")
            row.account.transportFee = (600'000 + static_cast<Cents>(below(4)) * 100'000) * 100;
        if (chance(20)) {
            row.account.discountPercent = pick(kDiscounts);
            row.account.discountReason = pick(kDiscountReasons);
        }
        // Computed after the discount is chosen, so netDue sees it.
        row.account.net = netDue(row.account.baseFee, row.account.discountPercent, row.account.transportFee);

        // Registered up to a year ago; a fifth of them in the last month.
        int registeredDaysAgo = chance(20) ? static_cast<int>(below(30)) : 30 + static_cast<int>(below(335));
        // Up to 8 hours earlier than the whole-day offset, so registrations fall at different
        // times of day.
        auto registered = now_ - days(registeredDaysAgo) - seconds(below(8 * 3600));
        row.id = uuid();
        row.createdAt = row.updatedAt = isoTimestamp(registered);
        row.createFingerprint = sha256Hex(studentInputFields(row).dump());
        // One student in 25 gets a photo, at i = 3, 28, 53 and so on.
        if (i % 25 == 3) {
            row.photoFile = photoFor(i);
            ++summary.photos;
        }
        repo.insert(row);
        // Read back to learn the financial account id assigned on insert, which the payments need.
        auto stored = repo.find(row.id);

        // How much of the year this family has paid so far.
        int profile = static_cast<int>(below(100));
        // About 25% have paid everything, 40% have paid 30 to 79%, 15% have paid 10% and 20% have
        // paid nothing.
        double share = profile < 25 ? 1.0 : profile < 65 ? 0.3 + static_cast<double>(below(50)) / 100.0
                                          : profile < 80 ? 0.1
                                                         : 0.0;
        // Families pay round sums: whole thousands of pounds.
        Cents target = share >= 1.0 ? row.account.net
                                    : static_cast<Cents>(static_cast<double>(row.account.net) * share) / 100'000 * 100'000;
        // Payments are split over the student's installments, at most 4, or 1 when the count is
        // unset.
        int count = std::min<int>(static_cast<int>(row.installmentsCount.value_or(1)), 4);
        Cents left = target;
        for (int k = 0; k < count && left > 0; ++k) {
            // Every payment but the last is target / count rounded by roundTo to 25,000 pounds,
            // and the last takes what is left. E.g. a target of 100,600,000 cents over 3 payments
            // gives 32,500,000 twice and 35,600,000. The min and the left > 0 test stop the
            // payments from ever exceeding the target.
            Cents amount = k + 1 == count ? left : roundTo(target / count, 25'000 * 100);
            amount = std::min(amount, left);
            left -= amount;
            // Payment days fall within the registration window; max(1, …) keeps below's bound
            // above zero for students registered today.
            int ago = static_cast<int>(below(static_cast<std::uint64_t>(std::max(1, registeredDaysAgo))));
            auto when = now_ - days(ago) - minutes(below(600));
            payments.push_back({stored->account.id, amount, isoDate(when), isoTimestamp(when)});
        }
    }

    // Receipt books are used in order, so numbers follow the dates.
    std::stable_sort(payments.begin(), payments.end(),
                     [](const Pending& a, const Pending& b) { return a.at < b.at; });
    auto insert = db_.prepare("INSERT INTO payments (financial_account_id, amount, payment_date, receipt_number, "
                              "created_at, updated_at) VALUES (?, ?, ?, ?, ?, ?)");
    // The timestamps share one fixed format, so sorting the strings puts them in time order, and
    // receipt numbers rise with it from 10001.
    int receipt = 10001;
    for (const auto& p : payments) {
        insert.bindAll(p.account, p.amount, p.date, std::to_string(receipt++), p.at, p.at).run();
        insert.reset();
        ++summary.payments;
    }
    // Every payment counts: the seeder fills only an empty database, so none
    // is voided (and older files, without voids, can be seeded in tests).
    db_.exec("UPDATE financial_accounts SET paid_amount = "
             "(SELECT COALESCE(SUM(amount), 0) FROM payments WHERE financial_account_id = financial_accounts.id)");
    summary.students = studentCount;
    // Recorded under a made-up actor named seed-demo, with the counts as the new value.
    recordAudit(db_, Actor{0, "seed-demo", 0}, isoTimestamp(now_), "seed", "demo", "", nullptr,
                json{{"students", summary.students}, {"payments", summary.payments}});
    tx.commit();
    return summary;
}

} // namespace vestra
