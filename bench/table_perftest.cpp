// The tally table's lookups, in nanoseconds per line, over a log of two
// million lines whose users are drawn skewed as on the boards, with 1 000,
// 100 000 and a million different users: the line's fields and hash alone,
// then counted with one lookup after the other, then with TallyBatch asking
// for each slot sixteen lines ahead; each with the slots in huge pages, as
// KW_TALLY has them, and in small pages (the table's Pages). Then, in
// nanoseconds per key, a table filled from empty with that many keys, each
// seen once (the growing table: every doubling grows the slots in place and
// puts the records where the doubled slots look for them, and the pages
// added are made present in one call). And a line counted into its record
// in registers, the record written once (TallyTable::Count), against the
// record found and its counter then counted in it (Upsert), sixteen ahead.
//
// One run on the development machine (AMD EPYC, a virtual machine shared
// with other work; 2027-01-02), ns per line (fields alone / one by one /
// sixteen ahead / sixteen ahead, the record found, then counted in it):
//   1 000 users        huge pages 8.2 / 23.0 / 18.2 / 18.2      small pages 8.1 / 23.0 / 18.2 / 18.2
//   100 000 users      huge pages 8.2 / 36.1 / 24.0 / 24.1      small pages 8.2 / 47.0 / 31.4 / 30.8
//   1 000 000 users    huge pages 8.2 / 128.5 / 71.9 / 74.5    small pages 8.2 / 197.8 / 112.5 / 116.7
// and ns per key of the growing table:
//   100 000 keys       huge pages 62.4    small pages 91.8
//   1 000 000 keys     huge pages 94.1    small pages 165.0
// An earlier run (2026-12-22), ns per line (fields alone / one by one /
// sixteen ahead):
//   1 000 users        huge pages 12.3 / 22.9 / 20.0    small pages 12.4 / 22.9 / 20.2
//   100 000 users      huge pages 12.3 / 49.6 / 28.1    small pages 12.4 / 81.3 / 47.5
//   1 000 000 users    huge pages 12.2 / 214.6 / 134.8  small pages 12.3 / 442.9 / 349.6
// and ns per key of the growing table, before the pages were made present
// at once, with that, and with the doublings pipelined as well:
//   100 000 keys       huge pages 80.7 / 64.0 / 59.3     small pages 243.1 / 143.2 / 124.9
//   1 000 000 keys     huge pages 207.1 / 196.8 / 132.0  small pages 474.9 / 313.7 / 254.1
// and, five runs each side by side, medians of the pipelined doublings
// against the doublings in place (which the best of three rounds shows at
// their slowest: the rounds after the first reuse the memory the first gave
// back, so the fewer new pages cost little here):
//   100 000 keys       huge pages 60.6 / 62.2            small pages 118.0 / 96.6
//   1 000 000 keys     huge pages 123.6 / 97.1           small pages 228.6 / 164.7
#include <string>
#include <vector>

#include "analyser/tally_records.h"
#include "analyser/tally_table.h"
#include "analyser/transfer_line.h"
#include "bench/perftest.h"
#include "bench/tally_lines.h"
#include "common/text_file.h"

namespace {

constexpr int kLines = 2000000;

const char* NameOf(Pages pages) { return pages == Pages::kSmall ? "small pages" : "huge pages"; }

using perftest::CountLine;

// The line counted in the record's registers, as the tallies count.
void CountInRegisters(const TransferFields& fields, uint64_t hash, UserTallyTable* table) {
  table->Count(fields, hash, kCountDownload);
}

// A table filled from empty with keys different users, each once, in ns
// per key.
void GrowingTables() {
  std::printf("\n| keys | pages | growing table |\n|---|---|---|\n");
  for (Pages pages : {Pages::kHugeWhereLarge, Pages::kSmall}) {
    for (int keys : {100000, 1000000}) {
      std::vector<TransferFields> fields = perftest::FieldsOfDifferentUsers(keys);
      double fill = perftest::BestSeconds(3, [&] {
        UserTallyTable table(1, pages);
        perftest::FillTable(fields, &table);
        perftest::Keep(table.size());
      });
      std::printf("| %d | %s | %.1f |\n", keys, NameOf(pages), fill * 1e9 / keys);
    }
  }
}

}  // namespace

int main() {
  std::printf("| users | pages | fields and hash alone | one lookup after the other | sixteen lines ahead |"
              " sixteen ahead, found then counted |\n");
  std::printf("|---|---|---|---|---|---|\n");
  for (int users : {1000, 100000, 1000000}) {
    // The log's lines one after the other, every user once first, so that
    // the table holds them all.
    perftest::Random random(static_cast<uint64_t>(users));
    perftest::PaddedLog log = perftest::MakePaddedLog(
        kLines, [&](int i) { return perftest::TransferLine(i < users ? i : random.Skewed(users), 1); });
    auto each = [&](auto&& f) {
      for (std::string_view text : log.lines) {
        TransferFields fields;
        if (TakeFieldsOfReadLine(text, &fields)) f(fields);
      }
    };
    for (Pages pages : {Pages::kHugeWhereLarge, Pages::kSmall}) {
      double alone = perftest::BestSeconds(3, [&] {
        UserTallyTable table(1, pages);
        uint64_t hashes = 0;
        each([&](const TransferFields& fields) { hashes ^= table.Hash(fields); });
        perftest::Keep(hashes);
      });
      double oneByOne = perftest::BestSeconds(3, [&] {
        UserTallyTable table(1, pages);
        each([&](const TransferFields& fields) { CountInRegisters(fields, table.Hash(fields), &table); });
        perftest::Keep(table.size());
      });
      double ahead = perftest::BestSeconds(3, [&] {
        UserTallyTable table(1, pages);
        TallyBatch<UserKey, CountInRegisters> batch(&table);
        each([&](const TransferFields& fields) { batch.Add(fields); });
        batch.Run();
        perftest::Keep(table.size());
      });
      double upserted = perftest::BestSeconds(3, [&] {
        UserTallyTable table(1, pages);
        TallyBatch<UserKey, CountLine> batch(&table);
        each([&](const TransferFields& fields) { batch.Add(fields); });
        batch.Run();
        perftest::Keep(table.size());
      });
      std::printf("| %d | %s | %.1f | %.1f | %.1f | %.1f |\n", users, NameOf(pages), alone * 1e9 / kLines,
                  oneByOne * 1e9 / kLines, ahead * 1e9 / kLines, upserted * 1e9 / kLines);
    }
  }
  GrowingTables();
  return 0;
}
