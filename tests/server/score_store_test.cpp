// Both stores, SQLite in a file and PostgreSQL started by the test, held to the same
// behaviour: the migrations, one row per record, each player's best on the list, and values
// that are bound, never spliced into SQL.
#include "server/score_store.h"

#include <gtest/gtest.h>

#include "server_fixture.h"

namespace sc::server {
namespace {

using sc::testing::TempPostgres;

// Runs each store test twice, once per backend, with GetParam() choosing what db_ names: a file in
// dir_ or the URI of a fresh PostgreSQL cluster. The test bodies see only the ScoreStore
// interface, through Open(), which can be called again on the same db_ to check what persists.
// Stores live in the test bodies, so they are gone before TearDown stops the cluster and removes
// the folder. If the cluster fails to start, the fatal assertion in SetUp keeps the body from
// running.
class ScoreStoreTest : public ::testing::TestWithParam<std::string> {
 protected:
  void SetUp() override {
    dir_ = sc::testing::TestFolder();
    if (GetParam() == "postgresql") {
      pg_.emplace();
      ASSERT_TRUE(pg_->ok()) << pg_->problem();
      db_ = pg_->uri();
    } else {
      db_ = (dir_ / "scores.db").string();
    }
  }
  void TearDown() override {
    pg_.reset();
    std::filesystem::remove_all(dir_);
  }
  std::unique_ptr<ScoreStore> Open() { return OpenScoreStore(db_); }

  std::filesystem::path dir_;
  std::optional<TempPostgres> pg_;
  std::string db_;
};

// The fifth value follows from the score, so a score of 50 gives 4 and 99 gives 13.
StoredGame Game(const std::string& record, const std::string& install, std::int64_t score, std::int64_t at,
                const std::string& name = "N") {
  return {record, install, name, score, static_cast<int>(score % 10 + 4), 100, at};
}

TEST_P(ScoreStoreTest, MigratesOnceAndStoresARecordOnce) {
  {
    // The inner scope destroys this store before the next Open(), so what is read later comes from
    // the database and not from a live object.
    auto store = Open();
    EXPECT_EQ(store->SchemaVersion(), 2);
    EXPECT_TRUE(store->Insert(Game("r1", "a", 10, 1000)));
    EXPECT_FALSE(store->Insert(Game("r1", "b", 99, 2000))) << "the same record from anyone is the same game";
  }
  auto reopened = Open();  // the steps it has are not run again
  EXPECT_EQ(reopened->SchemaVersion(), 2);
  const std::optional<StoredGame> g = reopened->FindByRecord("r1");
  ASSERT_TRUE(g);
  EXPECT_EQ(g->installHash, "a");
  EXPECT_EQ(g->score, 10);
  EXPECT_EQ(g->submittedAt, 1000);
  EXPECT_FALSE(reopened->FindByRecord("r2"));
}

TEST_P(ScoreStoreTest, ListsEachPlayersBestOfThePeriod) {
  auto store = Open();
  // Large enough that ten days earlier is still positive (9,136,000), so Top(0, ...) takes in
  // every game.
  const std::int64_t now = 10'000'000;
  store->Insert(Game("a-old", "A", 50, now - 2 * 86400, "Ann"));
  store->Insert(Game("a-new", "A", 30, now - 3600, "Ann"));
  store->Insert(Game("b-old", "B", 40, now - 10 * 86400, "Bo"));
  store->Insert(Game("c-new", "C", 30, now - 1800, "Cy"));
  // Cy's latest game is his worst: it must replace neither his 30 nor that game's time.
  store->Insert(Game("c-low", "C", 5, now - 60, "Cy"));

  const std::vector<TopRow> all = store->Top(0, 10);
  ASSERT_EQ(all.size(), 3u);
  EXPECT_EQ(all[0].name, "Ann");
  EXPECT_EQ(all[0].score, 50);
  EXPECT_EQ(all[1].name, "Bo");
  EXPECT_EQ(all[2].name, "Cy");
  EXPECT_EQ(all[2].rank, 3);
  EXPECT_EQ(store->Top(0, 2).size(), 2u);

  // The day's list: Ann's and Cy's 30 share the first place, Ann's game came first.
  const std::vector<TopRow> day = store->Top(now - 86400, 10);
  // Ann's 50 is two days old, so her best within the day drops to 30; Bo has no game in it.
  ASSERT_EQ(day.size(), 2u);
  EXPECT_EQ(day[0].name, "Ann");
  EXPECT_EQ(day[0].rank, 1);
  EXPECT_EQ(day[1].name, "Cy");
  EXPECT_EQ(day[1].rank, 1);
  EXPECT_EQ(day[1].submittedAt, now - 1800);
  EXPECT_EQ(store->Top(now - 7 * 86400, 10).size(), 2u) << "Bo's game is older than a week";

  const std::optional<PlayerStanding> cy = store->Player("C");
  ASSERT_TRUE(cy);
  EXPECT_EQ(cy->best, 30);
  EXPECT_EQ(cy->rank, 3);
  EXPECT_EQ(store->Player("A")->rank, 1);
  EXPECT_FALSE(store->Player("nobody"));
  // Only Ann's 50 beats 45, giving rank 2; nothing beats 51.
  EXPECT_EQ(store->RankOf(45), 2);
  EXPECT_EQ(store->RankOf(51), 1);
}

TEST_P(ScoreStoreTest, ValuesAreBoundNeverSpliced) {
  auto store = Open();
  const std::string name = "x'); DROP TABLE games; --";
  // Spliced into a WHERE clause, this would match any row; bound, it is just an odd key.
  const std::string hash = "h' OR '1'='1";
  EXPECT_TRUE(store->Insert(Game(hash, "A", 7, 1, name)));
  EXPECT_FALSE(store->FindByRecord("anything"));
  ASSERT_TRUE(store->FindByRecord(hash));
  EXPECT_EQ(store->FindByRecord(hash)->name, name);
  EXPECT_EQ(store->Top(0, 10).at(0).name, name);
}

// The parameter is also the test name's suffix, so it must stay alphanumeric.
INSTANTIATE_TEST_SUITE_P(Stores, ScoreStoreTest, ::testing::Values("sqlite", "postgresql"),
                         [](const auto& info) { return info.param; });

TEST(ScoreStore, PicksPostgresByTheUri) {
  EXPECT_TRUE(IsPostgresUri("postgresql://u@host/db"));
  EXPECT_TRUE(IsPostgresUri("postgres://host/db"));
  EXPECT_FALSE(IsPostgresUri("scores.db"));
  EXPECT_FALSE(IsPostgresUri("/srv/postgresql/scores.db"));
}

}  // namespace
}  // namespace sc::server
