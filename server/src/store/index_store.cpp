/*
 * Stores the index universe in three tables and reads it back through statements the session
 * keeps. Each table has a row struct whose visit method passes its fields in column order, and the
 * same visit binds them as inputs through Uses or as outputs through Intos. Column lists, visit
 * order and placeholder counts must therefore change together. Writing copies a record into the
 * bound row and runs the insert; reading fetches into the bound row and copies a record out. find
 * adds the constituents and funds by bdid, which page and summaries leave out.
 */
#include "store/index_store.h"

#include "store/database.h"

#include "store/soci_includes.h"

#include <array>

namespace {

// A nullable column bound to a variable and its indicator.
template <typename T>
struct Nullable {
    T value{};
    soci::indicator indicator = soci::i_null;

    void set(const std::optional<T>& from) {
        // The value is reset as well, because the object is reused from row to row and would
        // otherwise keep the last row's content beside a null indicator.
        value = from.value_or(T{});
        indicator = from ? soci::i_ok : soci::i_null;
    }
    std::optional<T> get() const { return indicator == soci::i_ok ? std::optional(value) : std::nullopt; }
};

using Figure = Nullable<double>;

void setFigures(std::array<Figure, 10>& to, const Figures& from) {
    for (std::size_t i = 0; i < from.size(); ++i) {
        to[i].set(from[i]);
    }
}

Figures figuresOf(const std::array<Figure, 10>& from) {
    Figures figures;
    for (std::size_t i = 0; i < from.size(); ++i) {
        figures[i] = from[i].get();
    }
    return figures;
}

// Binds every field a row visits to a statement, as values it sends or as columns it reads.
struct Uses {
    // Bindings refer to the visited variables themselves, so the statement sees whatever they hold
    // when it runs, and they must stay at the same address for as long as the statement is used.
    soci::statement& statement;
    template <typename T>
    void operator()(T& value) { statement.exchange(soci::use(value)); }
    // Chosen over the general overload for nullable fields, being the more specialised template;
    // it binds the indicator too, which lets a NULL be sent.
    template <typename T>
    void operator()(Nullable<T>& value) { statement.exchange(soci::use(value.value, value.indicator)); }
};

struct Intos {
    soci::statement& statement;
    template <typename T>
    void operator()(T& value) { statement.exchange(soci::into(value)); }
    // With the indicator bound, a NULL column is reported through it, where the plain overload
    // would make SOCI throw.
    template <typename T>
    void operator()(Nullable<T>& value) { statement.exchange(soci::into(value.value, value.indicator)); }
};

// Does by hand what `sql.prepare <<` does in one expression, since visit adds the bindings one at
// a time. They must have been added before this call, as define_and_bind attaches those known by
// then.
void prepare(soci::statement& statement, const std::string& text) {
    statement.alloc();
    statement.prepare(text);
    statement.define_and_bind();
}

// Puts a comma before each key, the first included, so that the result can directly follow a fixed
// column list: keys starting with a and b give ", a, b" and so on.
std::string joined(const std::array<const char*, 10>& keys) {
    std::string text;
    for (const char* key : keys) {
        text += std::string(", ") + key;
    }
    return text;
}

// A count of 3 gives ":p0, :p1, :p2". The names carry no meaning, as values are matched by
// position in the order they were bound.
std::string placeholders(int count) {
    std::string text;
    for (int i = 0; i < count; ++i) {
        text += (i == 0 ? ":p" : ", :p") + std::to_string(i);
    }
    return text;
}

// The columns of indices, in the order IndexRow visits them.
const std::string indexColumns = "bdid, code, provider, name, secid, category, change_type, site, digest, hangye_data, "
                                 "zxbgq" + joined(listFigureKeys);

// The nine text fields share an array, so visit, set and record must agree on its order: index 0
// is code, 3 is secid and 8 is hangyeData.
struct IndexRow {
    long long bdid = 0;
    std::array<std::string, 9> texts;  // code … hangye_data
    Nullable<std::string> zxbgq;
    std::array<Figure, 10> figures;

    template <typename Visit>
    void visit(Visit&& visit) {
        visit(bdid);
        for (std::string& text : texts) {
            visit(text);
        }
        visit(zxbgq);
        for (Figure& figure : figures) {
            visit(figure);
        }
    }

    // Constituents and funds are not part of this row; replaceUniverse writes them to their own
    // tables.
    void set(const IndexRecord& record) {
        bdid = record.bdid;
        texts = {record.code,     record.provider,   record.name, record.secid,     record.category,
                 record.changeType, record.site, record.digest, record.hangyeData};
        zxbgq.set(record.zxbgq);
        setFigures(figures, record.figures);
    }

    // Copies everything out of the bound variables, which the next fetch overwrites, and leaves
    // constituents and funds empty.
    IndexRecord record() const {
        IndexRecord record;
        record.bdid = bdid;
        record.code = texts[0];
        record.provider = texts[1];
        record.name = texts[2];
        record.secid = texts[3];
        record.category = texts[4];
        record.changeType = texts[5];
        record.site = texts[6];
        record.digest = texts[7];
        record.hangyeData = texts[8];
        record.zxbgq = zxbgq.get();
        record.figures = figuresOf(figures);
        return record;
    }
};

// Same order as ConstituentRow::visit, which the statements rely on to match each value with its
// column.
const std::string constituentColumns = "stock_name, stock_code, baogaoqi, weight" + joined(constituentFigureKeys);

struct ConstituentRow {
    std::string stockName;
    std::string stockCode;
    Nullable<std::string> baogaoqi;
    Figure weight;
    std::array<Figure, 10> figures;

    template <typename Visit>
    void visit(Visit&& visit) {
        visit(stockName);
        visit(stockCode);
        visit(baogaoqi);
        visit(weight);
        for (Figure& figure : figures) {
            visit(figure);
        }
    }
};

const std::string fundColumns = "name, code, xs_cost, guimo, fund_type";

struct FundRow {
    std::string name;
    std::string code;
    Figure xsCost;
    Figure guimo;
    Nullable<std::string> type;

    template <typename Visit>
    void visit(Visit&& visit) {
        visit(name);
        visit(code);
        visit(xsCost);
        visit(guimo);
        visit(type);
    }
};

// Each statement is prepared once per session and bound to the variables beside it.

struct DeleteUniverse {
    // None of the three statements has a condition, so each empties its table.
    explicit DeleteUniverse(soci::session& sql)
        : constituents(sql.prepare << "DELETE FROM index_constituents"), funds(sql.prepare << "DELETE FROM index_funds"),
          indices(sql.prepare << "DELETE FROM indices") {}
    soci::statement constituents;
    soci::statement funds;
    soci::statement indices;
};

// The 21 placeholders are bdid, nine texts, zxbgq and ten figures. `row` is declared before
// `statement`, so that it exists when the constructor binds it and is destroyed after the
// statement.
struct InsertIndex {
    explicit InsertIndex(soci::session& sql) : statement(sql) {
        row.visit(Uses{statement});
        prepare(statement, "INSERT INTO indices (" + indexColumns + ") VALUES (" + placeholders(21) + ")");
    }
    IndexRow row;
    soci::statement statement;
};

// bdid and position are bound before the row, as the column list starts with them; with the row's
// four single fields and ten figures that makes 16.
struct InsertConstituent {
    explicit InsertConstituent(soci::session& sql) : statement(sql) {
        Uses uses{statement};
        uses(bdid);
        uses(position);
        row.visit(uses);
        prepare(statement, "INSERT INTO index_constituents (bdid, position, " + constituentColumns + ") VALUES (" +
                               placeholders(16) + ")");
    }
    long long bdid = 0;
    int position = 0;
    ConstituentRow row;
    soci::statement statement;
};

struct InsertFund {
    explicit InsertFund(soci::session& sql) : statement(sql) {
        Uses uses{statement};
        uses(bdid);
        uses(position);
        row.visit(uses);
        prepare(statement, "INSERT INTO index_funds (bdid, position, " + fundColumns + ") VALUES (" + placeholders(7) + ")");
    }
    long long bdid = 0;
    int position = 0;
    FundRow row;
    soci::statement statement;
};

struct CountIndices {
    explicit CountIndices(soci::session& sql)
        : statement((sql.prepare << "SELECT COUNT(*) FROM indices", soci::into(count))) {}
    long long count = 0;
    soci::statement statement;
};

// Outputs follow the SELECT list and inputs follow the placeholders, so afterBdid has to be bound
// before limit.
struct PageQuery {
    explicit PageQuery(soci::session& sql) : statement(sql) {
        row.visit(Intos{statement});
        statement.exchange(soci::use(afterBdid));
        statement.exchange(soci::use(limit));
        prepare(statement, "SELECT " + indexColumns + " FROM indices WHERE bdid > :a ORDER BY bdid LIMIT :n");
    }
    IndexRow row;
    long long afterBdid = 0;
    int limit = 0;
    soci::statement statement;
};

struct FindQuery {
    explicit FindQuery(soci::session& sql) : statement(sql) {
        row.visit(Intos{statement});
        statement.exchange(soci::use(code));
        statement.exchange(soci::use(provider));
        prepare(statement, "SELECT " + indexColumns + " FROM indices WHERE code = :c AND provider = :p");
    }
    IndexRow row;
    std::string code;
    std::string provider;
    soci::statement statement;
};

struct ConstituentsQuery {
    explicit ConstituentsQuery(soci::session& sql) : statement(sql) {
        row.visit(Intos{statement});
        statement.exchange(soci::use(bdid));
        prepare(statement, "SELECT " + constituentColumns + " FROM index_constituents WHERE bdid = :b ORDER BY position");
    }
    ConstituentRow row;
    long long bdid = 0;
    soci::statement statement;
};

struct FundsQuery {
    explicit FundsQuery(soci::session& sql) : statement(sql) {
        row.visit(Intos{statement});
        statement.exchange(soci::use(bdid));
        prepare(statement, "SELECT " + fundColumns + " FROM index_funds WHERE bdid = :b ORDER BY position");
    }
    FundRow row;
    long long bdid = 0;
    soci::statement statement;
};

struct SummariesQuery {
    explicit SummariesQuery(soci::session& sql)
        : statement((sql.prepare << "SELECT bdid, name, code, secid FROM indices ORDER BY bdid", soci::into(summary.bdid),
                     soci::into(summary.name), soci::into(summary.code), soci::into(summary.secid))) {}
    IndexSummary summary;
    soci::statement statement;
};

// Runs a prepared query and collects what `take` makes of each row.
template <typename Query, typename Take>
auto collect(Session& session, Query& query, Take take) {
    // `take` must return a value, not a reference: its type becomes the element type, and the
    // bound variables it reads change with the next fetch.
    std::vector<decltype(take())> rows;
    query.statement.execute();
    while (query.statement.fetch()) {
        rows.push_back(take());
    }
    session.finish(query.statement);
    return rows;
}

} // namespace

void IndexStore::replaceUniverse(const std::vector<IndexRecord>& records) {
    database_.run([&](Session& session) {
        Transaction transaction(session);
        auto& remove = session.prepared<DeleteUniverse>();
        // Rows that refer to an index by bdid go before the index itself, and the inserts below
        // run the other way round, an order that also suits a foreign key between them.
        session.change(remove.constituents);
        session.change(remove.funds);
        session.change(remove.indices);
        auto& index = session.prepared<InsertIndex>();
        auto& constituent = session.prepared<InsertConstituent>();
        auto& fund = session.prepared<InsertFund>();
        for (const IndexRecord& record : records) {
            index.row.set(record);
            session.change(index.statement);
            constituent.bdid = record.bdid;
            // Positions restart at 0 for each index and rise by one per row, so that reading by
            // position restores the vector's order.
            constituent.position = 0;
            for (const IndexConstituent& row : record.constituents) {
                constituent.row.stockName = row.stockName;
                constituent.row.stockCode = row.stockCode;
                constituent.row.baogaoqi.set(row.baogaoqi);
                constituent.row.weight.set(row.weight);
                setFigures(constituent.row.figures, row.figures);
                session.change(constituent.statement);
                ++constituent.position;
            }
            fund.bdid = record.bdid;
            fund.position = 0;
            for (const IndexFund& row : record.funds) {
                fund.row.name = row.name;
                fund.row.code = row.code;
                fund.row.xsCost.set(row.xsCost);
                fund.row.guimo.set(row.guimo);
                fund.row.type.set(row.type);
                session.change(fund.statement);
                ++fund.position;
            }
        }
        transaction.commit();
    });
}

bool IndexStore::empty() const {
    return database_.run([&](Session& session) {
        auto& query = session.prepared<CountIndices>();
        // COUNT yields one row even for an empty table, so the result of fetchOne needs no check.
        session.fetchOne(query.statement);
        return query.count == 0;
    });
}

// Callers page by passing the last bdid they received: with 3, 8 and 12 stored and a limit of 2, 0
// gives 3 and 8, then 8 gives 12.
std::vector<IndexRecord> IndexStore::page(long long afterBdid, int limit) const {
    return database_.run([&](Session& session) {
        auto& query = session.prepared<PageQuery>();
        query.afterBdid = afterBdid;
        query.limit = limit;
        return collect(session, query, [&] { return query.row.record(); });
    });
}

std::optional<IndexRecord> IndexStore::find(const std::string& code, const std::string& provider) const {
    return database_.run([&](Session& session) -> std::optional<IndexRecord> {
        auto& query = session.prepared<FindQuery>();
        query.code = code;
        query.provider = provider;
        if (!session.fetchOne(query.statement)) {
            return std::nullopt;
        }
        IndexRecord record = query.row.record();
        auto& constituents = session.prepared<ConstituentsQuery>();
        constituents.bdid = record.bdid;
        record.constituents = collect(session, constituents, [&] {
            const ConstituentRow& row = constituents.row;
            return IndexConstituent{row.stockName, row.stockCode, row.baogaoqi.get(), row.weight.get(),
                                    figuresOf(row.figures)};
        });
        auto& funds = session.prepared<FundsQuery>();
        funds.bdid = record.bdid;
        record.funds = collect(session, funds, [&] {
            const FundRow& row = funds.row;
            return IndexFund{row.name, row.code, row.xsCost.get(), row.guimo.get(), row.type.get()};
        });
        return record;
    });
}

std::vector<IndexSummary> IndexStore::summaries() const {
    return database_.run([&](Session& session) {
        auto& query = session.prepared<SummariesQuery>();
        return collect(session, query, [&] { return query.summary; });
    });
}
