#include "core/schema.h"

#include "common/search_text.h"
#include "core/name_parts.h"

#include <array>

namespace vestra {

namespace {

constexpr const char* kSchemaV1 = R"SQL(
CREATE TABLE users (
  id            INTEGER PRIMARY KEY AUTOINCREMENT,
  username      TEXT NOT NULL UNIQUE COLLATE NOCASE,
  name          TEXT NOT NULL,
  password_hash TEXT NOT NULL,
  created_at    TEXT NOT NULL
);
CREATE TABLE devices (
  id           INTEGER PRIMARY KEY AUTOINCREMENT,
  user_id      INTEGER NOT NULL REFERENCES users(id),
  device_uid   TEXT NOT NULL,
  device_name  TEXT,
  platform     TEXT,
  created_at   TEXT NOT NULL,
  last_seen_at TEXT NOT NULL,
  UNIQUE (user_id, device_uid)
);
CREATE TABLE tokens (
  id         INTEGER PRIMARY KEY AUTOINCREMENT,
  token_hash TEXT NOT NULL UNIQUE,
  user_id    INTEGER NOT NULL REFERENCES users(id),
  device_id  INTEGER NOT NULL REFERENCES devices(id),
  created_at TEXT NOT NULL,
  expires_at TEXT NOT NULL,
  revoked_at TEXT
);
CREATE TABLE settings (
  key   TEXT PRIMARY KEY,
  value TEXT NOT NULL
);
CREATE TABLE stages (
  id   INTEGER PRIMARY KEY,
  name TEXT NOT NULL UNIQUE
);
CREATE TABLE grades (
  id       INTEGER PRIMARY KEY,
  name     TEXT NOT NULL,
  stage_id INTEGER NOT NULL REFERENCES stages(id)
);
CREATE TABLE sections (
  id         INTEGER PRIMARY KEY AUTOINCREMENT,
  name       TEXT NOT NULL,
  grade_id   INTEGER NOT NULL REFERENCES grades(id),
  capacity   INTEGER NOT NULL DEFAULT 30,
  created_at TEXT NOT NULL,
  UNIQUE (grade_id, name)
);
CREATE TABLE transportation_sectors (
  id         INTEGER PRIMARY KEY AUTOINCREMENT,
  name       TEXT NOT NULL UNIQUE,
  created_at TEXT NOT NULL
);
CREATE TABLE students (
  id                  TEXT PRIMARY KEY,
  first_name          TEXT NOT NULL,
  father_name         TEXT,
  grandfather_name    TEXT,
  last_name           TEXT,
  mother_name         TEXT,
  birth_date          TEXT,
  gender              TEXT NOT NULL,
  stage_id            INTEGER NOT NULL REFERENCES stages(id),
  grade_id            INTEGER NOT NULL REFERENCES grades(id),
  section_id          INTEGER REFERENCES sections(id),
  section_name        TEXT,
  transportation_type TEXT NOT NULL,
  sector_id           INTEGER REFERENCES transportation_sectors(id),
  academic_status     TEXT NOT NULL,
  health_status       TEXT,
  installments_count  INTEGER,
  landline_phone      TEXT,
  mother_phone        TEXT,
  father_phone        TEXT,
  teacher             TEXT,
  photo_file          TEXT,
  search_name         TEXT NOT NULL,
  create_fingerprint  TEXT NOT NULL,
  created_at          TEXT NOT NULL,
  updated_at          TEXT NOT NULL,
  deleted_at          TEXT
);
CREATE INDEX students_listing ON students (deleted_at, created_at);
CREATE INDEX students_stage ON students (stage_id);
CREATE TABLE financial_accounts (
  id                  INTEGER PRIMARY KEY AUTOINCREMENT,
  student_id          TEXT NOT NULL UNIQUE REFERENCES students(id),
  base_fee            INTEGER NOT NULL DEFAULT 0,
  transportation_fee  INTEGER NOT NULL DEFAULT 0,
  discount_percentage REAL NOT NULL DEFAULT 0,
  discount_reason     TEXT,
  net_amount          INTEGER NOT NULL DEFAULT 0,
  paid_amount         INTEGER NOT NULL DEFAULT 0,
  created_at          TEXT NOT NULL,
  updated_at          TEXT NOT NULL
);
CREATE TABLE payments (
  id                   INTEGER PRIMARY KEY AUTOINCREMENT,
  financial_account_id INTEGER NOT NULL REFERENCES financial_accounts(id),
  amount               INTEGER NOT NULL CHECK (amount > 0),
  payment_date         TEXT NOT NULL,
  receipt_number       TEXT NOT NULL UNIQUE,
  user_id              INTEGER REFERENCES users(id),
  created_at           TEXT NOT NULL,
  updated_at           TEXT NOT NULL
);
CREATE INDEX payments_account ON payments (financial_account_id);
CREATE INDEX payments_date ON payments (payment_date);
CREATE TABLE audit_log (
  id          INTEGER PRIMARY KEY AUTOINCREMENT,
  at          TEXT NOT NULL,
  user_id     INTEGER,
  username    TEXT,
  action      TEXT NOT NULL,
  entity      TEXT NOT NULL,
  entity_id   TEXT,
  before_json TEXT,
  after_json  TEXT
);
)SQL";

struct Grade {
    int id;
    const char* name;
    int stage;
};

constexpr std::array<const char*, 4> kStages = {"روضة", "ابتدائي", "إعدادي", "ثانوي"};
constexpr std::array<Grade, 15> kGrades = {{
    {1, "فئة أولى", 1}, {2, "فئة ثانية", 1}, {3, "فئة ثالثة", 1},
    {4, "أول", 2}, {5, "ثاني", 2}, {6, "ثالث", 2}, {7, "رابع", 2}, {8, "خامس", 2}, {9, "سادس", 2},
    {10, "سابع", 3}, {11, "ثامن", 3}, {12, "تاسع", 3},
    {13, "عاشر", 4}, {14, "حادي عشر", 4}, {15, "ثاني عشر", 4},
}};

void seedReferenceLists(Connection& db)
{
    auto stage = db.prepare("INSERT OR IGNORE INTO stages (id, name) VALUES (?, ?)");
    for (std::size_t i = 0; i < kStages.size(); ++i) {
        stage.bindAll(static_cast<int>(i + 1), kStages[i]).run();
        stage.reset();
    }
    auto grade = db.prepare("INSERT OR IGNORE INTO grades (id, name, stage_id) VALUES (?, ?, ?)");
    for (const auto& g : kGrades) {
        grade.bindAll(g.id, g.name, g.stage).run();
        grade.reset();
    }
}

// Version 2, "search names": search_name holds the normalised full name
// (as StudentRepository writes it), refilled here for the rows written
// before, with an index that lets a search read names without the wide
// student rows.
void searchNamesStep(Connection& db)
{
    std::vector<std::pair<std::string, std::string>> names;
    {
        auto rows = db.prepare("SELECT id, first_name, father_name, grandfather_name, last_name FROM students");
        while (rows.step())
            names.emplace_back(rows.text(0), searchNameOf({rows.text(1), rows.optText(2).value_or(""),
                                                           rows.optText(3).value_or(""), rows.optText(4).value_or("")}));
    }
    auto update = db.prepare("UPDATE students SET search_name = ? WHERE id = ?");
    for (const auto& [id, name] : names) {
        update.bindAll(name, id).run();
        update.reset();
    }
    // The listing order and the name in one index: a search walks the
    // newest students in the index and reads only the rows that match. It
    // replaces students_listing, its prefix, so the planner has one choice.
    db.exec("CREATE INDEX students_search ON students (deleted_at, created_at, search_name);"
            "DROP INDEX IF EXISTS students_listing;");
}

// Indexes that let every list page, count and report walk an index rather
// than the whole students table: per stage in listing order, per grade.
void addListIndexes(Connection& db)
{
    db.exec("CREATE INDEX students_stage_listing ON students (stage_id, deleted_at, created_at);"
            "CREATE INDEX students_grade ON students (grade_id, deleted_at);"
            "DROP INDEX students_stage;");
}

// Each student row carries its account's integer key, so lists, counts and
// reports join the account by its primary key instead of matching text ids.
// A trigger fills the key when the account is created; existing rows are
// filled here. The listing indexes carry the key too, so a count over the
// listing reaches each account without reading the student row.
void addAccountKey(Connection& db)
{
    db.exec("ALTER TABLE students ADD COLUMN account_id INTEGER REFERENCES financial_accounts(id);"
            "UPDATE students SET account_id = "
            "(SELECT a.id FROM financial_accounts a WHERE a.student_id = students.id);"
            "CREATE UNIQUE INDEX students_account ON students (account_id);"
            "DROP INDEX IF EXISTS students_listing;"
            "DROP INDEX IF EXISTS students_search;"
            "CREATE INDEX students_search ON students (deleted_at, created_at, search_name, account_id);"
            "DROP INDEX students_stage_listing;"
            "CREATE INDEX students_stage_listing ON students (stage_id, deleted_at, created_at, account_id);"
            "CREATE TRIGGER financial_accounts_link AFTER INSERT ON financial_accounts BEGIN "
            "UPDATE students SET account_id = NEW.id WHERE id = NEW.student_id; END;");
}

// One student's share of the account totals, as SQL over a student row `s`
// and an account row `a` (aliases or OLD/NEW in a trigger), added with sign
// +1 or taken away with -1. `from` supplies the other row.
std::string totalsShare(const std::string& s, const std::string& a, const char* sign, const std::string& from)
{
    std::string status = kAccountStatusSql;
    for (std::string::size_type at = 0; (at = status.find("a.", at)) != std::string::npos;) {
        status.replace(at, 2, a + ".");
        at += a.size() + 1;
    }
    std::string net = a + ".net_amount", paid = a + ".paid_amount";
    return "INSERT INTO account_totals (stage_id, grade_id, status, students, bus, net, paid, remaining, owing) "
           "SELECT " + s + ".stage_id, " + s + ".grade_id, " + status + ", " + sign + ", " + sign + " * (" + s +
           ".transportation_type = 'bus'), " + sign + " * " + net + ", " + sign + " * " + paid + ", " + sign +
           " * MAX(" + net + " - " + paid + ", 0), " + sign + " * (" + net + " - " + paid + " > 0) " + from +
           " AND " + s + ".deleted_at IS NULL "
           "ON CONFLICT (stage_id, grade_id, status) DO UPDATE SET students = students + excluded.students, "
           "bus = bus + excluded.bus, net = net + excluded.net, paid = paid + excluded.paid, "
           "remaining = remaining + excluded.remaining, owing = owing + excluded.owing;";
}

// The dashboard's and statistics' figures, kept per stage, grade and
// payment status by triggers inside every write that changes a student or
// an account (registration, edit, deletion, payment, correction), so reading
// them costs a few dozen rows instead of a pass over every student.
void addAccountTotals(Connection& db)
{
    db.exec("CREATE TABLE account_totals ("
            "stage_id INTEGER NOT NULL, grade_id INTEGER NOT NULL, status TEXT NOT NULL, "
            "students INTEGER NOT NULL, bus INTEGER NOT NULL, net INTEGER NOT NULL, paid INTEGER NOT NULL, "
            "remaining INTEGER NOT NULL, owing INTEGER NOT NULL, "
            "PRIMARY KEY (stage_id, grade_id, status)) WITHOUT ROWID;");
    db.exec(std::string("INSERT INTO account_totals SELECT s.stage_id, s.grade_id, ") + kAccountStatusSql +
            ", COUNT(*), SUM(s.transportation_type = 'bus'), SUM(a.net_amount), SUM(a.paid_amount), "
            "SUM(MAX(a.net_amount - a.paid_amount, 0)), SUM(a.net_amount - a.paid_amount > 0) "
            "FROM students s JOIN financial_accounts a ON a.id = s.account_id WHERE s.deleted_at IS NULL "
            "GROUP BY 1, 2, 3;");
    db.exec("CREATE TRIGGER account_totals_account_added AFTER INSERT ON financial_accounts BEGIN " +
            totalsShare("s", "NEW", "1", "FROM students s WHERE s.id = NEW.student_id") + " END;");
    db.exec("CREATE TRIGGER account_totals_account_changed AFTER UPDATE OF net_amount, paid_amount, student_id "
            "ON financial_accounts BEGIN " +
            totalsShare("s", "OLD", "-1", "FROM students s WHERE s.id = OLD.student_id") +
            totalsShare("s", "NEW", "1", "FROM students s WHERE s.id = NEW.student_id") + " END;");
    db.exec("CREATE TRIGGER account_totals_account_removed AFTER DELETE ON financial_accounts BEGIN " +
            totalsShare("s", "OLD", "-1", "FROM students s WHERE s.id = OLD.student_id") + " END;");
    db.exec("CREATE TRIGGER account_totals_student_changed AFTER UPDATE OF id, stage_id, grade_id, "
            "transportation_type, deleted_at ON students BEGIN " +
            totalsShare("OLD", "a", "-1", "FROM financial_accounts a WHERE a.student_id = OLD.id") +
            totalsShare("NEW", "a", "1", "FROM financial_accounts a WHERE a.student_id = NEW.id") + " END;");
    db.exec("CREATE TRIGGER account_totals_student_removed AFTER DELETE ON students BEGIN " +
            totalsShare("OLD", "a", "-1", "FROM financial_accounts a WHERE a.student_id = OLD.id") + " END;");
}

// Each student carries what the account has paid while something is still
// owed (NULL once nothing is), kept by triggers on the account, so the late
// payers' rule (still owing, paid at most the limit, registered before the
// cutoff) is one range over a partial index instead of a join per student.
void addOwingPaid(Connection& db)
{
    const char* owingPaid = "CASE WHEN NEW.net_amount - NEW.paid_amount > 0 THEN NEW.paid_amount END";
    db.exec("ALTER TABLE students ADD COLUMN owing_paid INTEGER;"
            "UPDATE students SET owing_paid = (SELECT CASE WHEN a.net_amount - a.paid_amount > 0 "
            "THEN a.paid_amount END FROM financial_accounts a WHERE a.student_id = students.id);"
            "CREATE INDEX students_owing ON students (deleted_at, created_at, owing_paid, stage_id) "
            "WHERE owing_paid IS NOT NULL;");
    db.exec(std::string("CREATE TRIGGER students_owing_added AFTER INSERT ON financial_accounts BEGIN "
                        "UPDATE students SET owing_paid = ") +
            owingPaid + " WHERE id = NEW.student_id; END;");
    db.exec(std::string("CREATE TRIGGER students_owing_changed AFTER UPDATE OF net_amount, paid_amount "
                        "ON financial_accounts BEGIN UPDATE students SET owing_paid = ") +
            owingPaid + " WHERE id = NEW.student_id; END;");
}

// One payment's share of the month's collections for its student's stage,
// added with sign +1 or taken away with -1; `p` is OLD or NEW. `only`
// narrows the payments that count (SQL over `p`, or empty).
std::string monthShare(const std::string& p, const char* sign, const std::string& only = "")
{
    return "INSERT INTO payment_months (month, stage_id, amount) SELECT substr(" + p + ".payment_date, 1, 7), "
           "s.stage_id, " + sign + " * " + p + ".amount FROM financial_accounts a JOIN students s "
           "ON s.id = a.student_id WHERE a.id = " + p + ".financial_account_id" + only + " "
           "ON CONFLICT (month, stage_id) DO UPDATE SET amount = amount + excluded.amount;";
}

// One student's payments moved between stages' collections (sign and
// `only`, over `p`, as above).
std::string studentMonthsShare(const std::string& stage, const char* sign, const std::string& only = "")
{
    return "INSERT INTO payment_months (month, stage_id, amount) SELECT substr(p.payment_date, 1, 7), " + stage +
           ", " + sign + " * SUM(p.amount) FROM payments p JOIN financial_accounts a "
           "ON a.id = p.financial_account_id WHERE a.student_id = OLD.id" + only + " GROUP BY 1 "
           "ON CONFLICT (month, stage_id) DO UPDATE SET amount = amount + excluded.amount;";
}

// The collections of each month per stage (every payment, as the
// statistics' twelve months count them), kept by triggers on the payments
// and on a student's change of stage, so the statistics read a few dozen
// rows instead of summing a year of payments.
void addPaymentMonths(Connection& db)
{
    db.exec("CREATE TABLE payment_months (month TEXT NOT NULL, stage_id INTEGER NOT NULL, "
            "amount INTEGER NOT NULL, PRIMARY KEY (month, stage_id)) WITHOUT ROWID;"
            "INSERT INTO payment_months SELECT substr(p.payment_date, 1, 7), s.stage_id, SUM(p.amount) "
            "FROM payments p JOIN financial_accounts a ON a.id = p.financial_account_id "
            "JOIN students s ON s.id = a.student_id GROUP BY 1, 2;");
    db.exec("CREATE TRIGGER payment_months_added AFTER INSERT ON payments BEGIN " + monthShare("NEW", "1") +
            " END;");
    db.exec("CREATE TRIGGER payment_months_changed AFTER UPDATE OF amount, payment_date, financial_account_id "
            "ON payments BEGIN " +
            monthShare("OLD", "-1") + monthShare("NEW", "1") + " END;");
    db.exec("CREATE TRIGGER payment_months_removed AFTER DELETE ON payments BEGIN " + monthShare("OLD", "-1") +
            " END;");
    db.exec("CREATE TRIGGER payment_months_student_moved AFTER UPDATE OF stage_id ON students "
            "WHEN OLD.stage_id IS NOT NEW.stage_id BEGIN " +
            studentMonthsShare("OLD.stage_id", "-1") + studentMonthsShare("NEW.stage_id", "1") + " END;");
}

// Version 8, "listing order": the listing order alone, (deleted_at,
// created_at) and the row id after them, so a page of the whole list walks
// index entries in order with nothing to sort: the wider indexes carry
// other columns before the row id, and their ties on created_at were sorted
// again for every row skipped (a deep page cost milliseconds). Searches
// and the late payers keep their covering indexes (the list queries name
// them).
void addListingOrder(Connection& db) { db.exec("CREATE INDEX students_order ON students (deleted_at, created_at);"); }

// Version 9, "name parts": the search index of names (core/name_parts.h),
// filled here for the students already there and kept by the student
// writes (StudentRepository) and, for a removed row, by a trigger.
void addNameParts(Connection& db)
{
    db.exec("CREATE TABLE student_name_parts (part TEXT NOT NULL, student INTEGER NOT NULL, "
            "PRIMARY KEY (part, student)) WITHOUT ROWID;"
            "CREATE INDEX student_name_parts_student ON student_name_parts (student);"
            "CREATE TRIGGER student_name_parts_removed AFTER DELETE ON students BEGIN "
            "DELETE FROM student_name_parts WHERE student = OLD.rowid; END;");
    std::vector<std::pair<std::int64_t, std::string>> names;
    {
        auto rows = db.prepare("SELECT rowid, search_name FROM students");
        while (rows.step())
            names.emplace_back(rows.int64(0), rows.text(1));
    }
    for (const auto& [student, name] : names)
        storeNameParts(db, student, name);
}

// Version 10, "payment request keys": the key a client sends with every
// attempt of one payment or correction (Idempotency-Key), with the SHA-256
// of the request's fields, the payment it recorded, who sent it and when.
// The key is the primary key, so one key can never stand for two payments;
// the time index lets old keys be removed without reading the table.
void addPaymentRequestKeys(Connection& db)
{
    db.exec("CREATE TABLE payment_request_keys ("
            "request_key TEXT PRIMARY KEY, "
            "request_hash TEXT NOT NULL, "
            "payment_id INTEGER NOT NULL REFERENCES payments(id), "
            "user_id INTEGER REFERENCES users(id), "
            "created_at TEXT NOT NULL) WITHOUT ROWID;"
            "CREATE INDEX payment_request_keys_created ON payment_request_keys (created_at);");
}

// Version 11, "roles": every office account is an admin or a clerk. The
// accounts made before roles existed could do everything, so they become
// admins; new accounts get the role the command line gives them.
void addRoles(Connection& db)
{
    db.exec("ALTER TABLE users ADD COLUMN role TEXT NOT NULL DEFAULT 'admin' "
            "CHECK (role IN ('admin', 'clerk'));");
}

// Version 12, "payment voids": a voided payment keeps its row (and its
// receipt number) with when, by whom and why it was voided, and counts in
// no figure. The paid totals follow from StudentRepository::refreshPaid,
// which sums the payments not voided (no payment is voided before this
// step, so the kept totals need no new sum); the month collections' triggers are
// made again so that a void takes its payment out (and a payment voided
// already never counts), and the table is summed anew to match.
void addPaymentVoids(Connection& db)
{
    db.exec("ALTER TABLE payments ADD COLUMN voided_at TEXT;"
            "ALTER TABLE payments ADD COLUMN voided_by INTEGER REFERENCES users(id);"
            "ALTER TABLE payments ADD COLUMN void_reason TEXT;"
            "CREATE INDEX payments_voided ON payments (voided_at) WHERE voided_at IS NOT NULL;"
            "DROP TRIGGER payment_months_added;"
            "DROP TRIGGER payment_months_changed;"
            "DROP TRIGGER payment_months_removed;"
            "DROP TRIGGER payment_months_student_moved;"
            "DELETE FROM payment_months;"
            "INSERT INTO payment_months SELECT substr(p.payment_date, 1, 7), s.stage_id, SUM(p.amount) "
            "FROM payments p JOIN financial_accounts a ON a.id = p.financial_account_id "
            "JOIN students s ON s.id = a.student_id WHERE p.voided_at IS NULL GROUP BY 1, 2;");
    auto live = [](const std::string& p) { return " AND " + p + ".voided_at IS NULL"; };
    db.exec("CREATE TRIGGER payment_months_added AFTER INSERT ON payments BEGIN " +
            monthShare("NEW", "1", live("NEW")) + " END;");
    db.exec("CREATE TRIGGER payment_months_changed AFTER UPDATE OF amount, payment_date, financial_account_id, "
            "voided_at ON payments BEGIN " +
            monthShare("OLD", "-1", live("OLD")) + monthShare("NEW", "1", live("NEW")) + " END;");
    db.exec("CREATE TRIGGER payment_months_removed AFTER DELETE ON payments BEGIN " +
            monthShare("OLD", "-1", live("OLD")) + " END;");
    db.exec("CREATE TRIGGER payment_months_student_moved AFTER UPDATE OF stage_id ON students "
            "WHEN OLD.stage_id IS NOT NEW.stage_id BEGIN " +
            studentMonthsShare("OLD.stage_id", "-1", live("p")) + studentMonthsShare("NEW.stage_id", "1", live("p")) +
            " END;");
}

// One payment's share of its recording day's collections for its recorder
// and its student's stage, added with sign +1 or taken away with -1; `p` is
// OLD or NEW. A voided payment has no share. A payment recorded without a
// user (demo data) counts under user 0.
std::string dayShare(const std::string& p, const char* sign)
{
    return "INSERT INTO payment_days (day, user_id, stage_id, payments, amount) SELECT substr(" + p +
           ".created_at, 1, 10), COALESCE(" + p + ".user_id, 0), s.stage_id, " + sign + ", " + sign + " * " + p +
           ".amount FROM students s WHERE s.account_id = " + p + ".financial_account_id AND " + p +
           ".voided_at IS NULL ON CONFLICT (day, user_id, stage_id) DO UPDATE SET "
           "payments = payments + excluded.payments, amount = amount + excluded.amount;";
}

// One student's payments moved between stages' days (sign as above).
std::string studentDaysShare(const std::string& stage, const char* sign)
{
    return "INSERT INTO payment_days (day, user_id, stage_id, payments, amount) SELECT substr(p.created_at, 1, 10), "
           "COALESCE(p.user_id, 0), " + stage + ", " + sign + " * COUNT(*), " + sign + " * SUM(p.amount) "
           "FROM payments p WHERE p.financial_account_id = OLD.account_id AND p.voided_at IS NULL GROUP BY 1, 2 "
           "ON CONFLICT (day, user_id, stage_id) DO UPDATE SET "
           "payments = payments + excluded.payments, amount = amount + excluded.amount;";
}

// Version 13, "payment days": the day's collections report reads its
// totals (per day, recorder and stage, and over the whole range) from this
// table, kept by triggers on the payments (recording, correction, void) and
// on a student's change of stage, so a school year's totals are a few
// thousand rows rather than every payment. Its rows come from indexes on
// the recording time: the whole range in order, or one recorder's.
void addPaymentDays(Connection& db)
{
    db.exec("CREATE TABLE payment_days (day TEXT NOT NULL, user_id INTEGER NOT NULL, stage_id INTEGER NOT NULL, "
            "payments INTEGER NOT NULL, amount INTEGER NOT NULL, PRIMARY KEY (day, user_id, stage_id)) WITHOUT ROWID;"
            "INSERT INTO payment_days SELECT substr(p.created_at, 1, 10), COALESCE(p.user_id, 0), s.stage_id, "
            "COUNT(*), SUM(p.amount) FROM payments p JOIN students s ON s.account_id = p.financial_account_id "
            "WHERE p.voided_at IS NULL GROUP BY 1, 2, 3;"
            "CREATE INDEX payments_recorded ON payments (created_at);"
            "CREATE INDEX payments_recorder ON payments (user_id, created_at);");
    db.exec("CREATE TRIGGER payment_days_added AFTER INSERT ON payments BEGIN " + dayShare("NEW", "1") + " END;");
    db.exec("CREATE TRIGGER payment_days_changed AFTER UPDATE OF amount, created_at, user_id, financial_account_id, "
            "voided_at ON payments BEGIN " +
            dayShare("OLD", "-1") + dayShare("NEW", "1") + " END;");
    db.exec("CREATE TRIGGER payment_days_removed AFTER DELETE ON payments BEGIN " + dayShare("OLD", "-1") + " END;");
    db.exec("CREATE TRIGGER payment_days_student_moved AFTER UPDATE OF stage_id ON students "
            "WHEN OLD.stage_id IS NOT NEW.stage_id BEGIN " +
            studentDaysShare("OLD.stage_id", "-1") + studentDaysShare("NEW.stage_id", "1") + " END;");
}

// Version 14, "audit search": each audit row names the student it concerns
// and the receipt number of a payment, in their own columns, so the trail
// can be searched by a student's name or a receipt number through indexes;
// filled here for the rows written before. Indexes on the time, per user
// and per entity serve the trail's pages, newest first.
void addAuditSearch(Connection& db)
{
    db.exec("ALTER TABLE audit_log ADD COLUMN student_id TEXT;"
            "ALTER TABLE audit_log ADD COLUMN receipt_number TEXT;"
            "UPDATE audit_log SET student_id = entity_id WHERE entity = 'student';"
            "UPDATE audit_log SET student_id = (SELECT a.student_id FROM payments p JOIN financial_accounts a "
            "ON a.id = p.financial_account_id WHERE p.id = CAST(audit_log.entity_id AS INTEGER)), "
            "receipt_number = COALESCE(json_extract(after_json, '$.receipt_number'), "
            "json_extract(before_json, '$.receipt_number')) WHERE entity = 'payment';"
            "CREATE INDEX audit_log_at ON audit_log (at);"
            "CREATE INDEX audit_log_user ON audit_log (user_id, at);"
            "CREATE INDEX audit_log_entity ON audit_log (entity, at);"
            "CREATE INDEX audit_log_student ON audit_log (student_id, at) WHERE student_id IS NOT NULL;"
            "CREATE INDEX audit_log_receipt ON audit_log (receipt_number) WHERE receipt_number IS NOT NULL;");
}

// One schema change per version, applied in order inside the start-up
// transaction; a file at version N gets every step above N. Versions are
// never reused or reordered once released.
struct MigrationStep {
    int version;
    const char* name;
    void (*apply)(Connection&);
};

constexpr std::array<MigrationStep, 14> kSteps = {{
    {1, "first version", [](Connection& db) { db.exec(kSchemaV1); }},
    {2, "search names", searchNamesStep},
    {3, "list indexes", addListIndexes},
    {4, "account keys", addAccountKey},
    {5, "account totals", addAccountTotals},
    {6, "owing paid", addOwingPaid},
    {7, "payment months", addPaymentMonths},
    {8, "listing order", addListingOrder},
    {9, "name parts", addNameParts},
    {10, "payment request keys", addPaymentRequestKeys},
    {11, "roles", addRoles},
    {12, "payment voids", addPaymentVoids},
    {13, "payment days", addPaymentDays},
    {14, "audit search", addAuditSearch},
}};
static_assert(kSteps.back().version == kSchemaVersion);

} // namespace

int schemaVersion(Connection& db)
{
    auto stmt = db.prepare("PRAGMA user_version");
    return stmt.step() ? static_cast<int>(stmt.int64(0)) : 0;
}

void migrate(Connection& db) { migrateTo(db, kSchemaVersion); }

void migrateTo(Connection& db, int target)
{
    Transaction tx(db);
    int version = schemaVersion(db);
    if (version > kSchemaVersion)
        throw DbError("the database was written by a newer vestra-server", SQLITE_ERROR);
    for (const auto& step : kSteps) {
        if (step.version > version && step.version <= target) {
            step.apply(db);
            version = step.version;
        }
    }
    seedReferenceLists(db);
    db.exec("PRAGMA user_version = " + std::to_string(version));
    tx.commit();
}

} // namespace vestra
