// The blocks a sort gives back and takes again: while kept, their pages make the next
// blocks taken, each page once and as it was; without a keeper, or once the last one
// ends, a block taken is fresh; a block without pages is not kept; a vector emptied to
// let its memory go gives its block back at once; the arrays made of kept pages start
// as zeros; and blocks filled from their fronts get their pages from their backs.
#include "support/bigblocks.h"

#include <QTest>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>
#include <set>
#include <vector>

#ifdef Q_OS_LINUX
#include <sys/mman.h>
#endif

using namespace velmora;

namespace {

constexpr size_t page = 4096;

// Writes at the front of each page of the block its tag: which block, which page.
void tagPages(void *block, size_t pages, std::uint32_t blockTag) {
    for (size_t p = 0; p < pages; ++p) {
        const std::uint64_t tag = (std::uint64_t(blockTag) << 32) | p;
        std::memcpy(static_cast<char *>(block) + p * page, &tag, sizeof tag);
    }
}

std::uint64_t tagOf(const void *block, size_t p) {
    std::uint64_t tag = 0;
    std::memcpy(&tag, static_cast<const char *>(block) + p * page, sizeof tag);
    return tag;
}

// Whether the block is made of the pages tagged `blockTag`, each in its place.
bool holdsPagesOf(const void *block, size_t pages, std::uint32_t blockTag) {
    for (size_t p = 0; p < pages; ++p) {
        if (tagOf(block, p) != ((std::uint64_t(blockTag) << 32) | p))
            return false;
    }
    return true;
}

#ifdef Q_OS_LINUX
// Whether the pages [from, to) of the block hold memory.
bool backed(const void *block, size_t from, size_t to) {
    std::vector<unsigned char> pages(to - from);
    if (mincore(const_cast<char *>(static_cast<const char *>(block)) + from * page,
                (to - from) * page, pages.data()) != 0)
        return false;
    return std::all_of(pages.begin(), pages.end(), [](unsigned char p) { return p & 1; });
}
#endif

} // namespace

class TestBigBlocks : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Sizes in pages: the blocks given back while kept, then those taken.
    void keptPagesMakeTheNextBlocks_data() {
        QTest::addColumn<std::vector<size_t>>("given");
        QTest::addColumn<std::vector<size_t>>("taken");
        QTest::newRow("one block again") << std::vector<size_t>{300} << std::vector<size_t>{300};
        QTest::newRow("two kept into one")
            << std::vector<size_t>{256, 700} << std::vector<size_t>{956};
        QTest::newRow("one kept into several")
            << std::vector<size_t>{1000} << std::vector<size_t>{256, 300, 444};
        QTest::newRow("more taken than kept")
            << std::vector<size_t>{256, 260} << std::vector<size_t>{400, 500};
        QTest::newRow("less taken than kept")
            << std::vector<size_t>{800, 300} << std::vector<size_t>{256};
    }
    void keptPagesMakeTheNextBlocks() {
        QFETCH(std::vector<size_t>, given);
        QFETCH(std::vector<size_t>, taken);
        std::vector<std::pair<void *, size_t>> blocks;
        {
            const KeepingBlocks keeping;
            size_t keptPages = 0;
            // All taken first: a block taken after one is given would be made of it.
            std::vector<void *> made;
            for (size_t b = 0; b < given.size(); ++b) {
                made.push_back(takeBlock(given[b] * page));
                tagPages(made.back(), given[b], std::uint32_t(b + 1));
            }
            for (size_t b = 0; b < given.size(); ++b) {
                giveBlock(made[b], given[b] * page);
                keptPages += given[b];
            }
            size_t takenPages = 0;
            std::set<std::uint64_t> seen;
            for (const size_t pages : taken) {
                void *block = takeBlock(pages * page);
                blocks.emplace_back(block, pages);
                std::uint64_t before = 0; // the page before's tag; none is 0
                for (size_t p = 0; p < pages; ++p) {
                    const std::uint64_t tag = tagOf(block, p);
                    if (tag == 0) {
                        before = 0;
                        continue;
                    }
                    // A kept page comes once, with what it held; within a block, the
                    // pages of one kept block follow each other.
                    QVERIFY2(seen.insert(tag).second, "a kept page came twice");
                    QVERIFY(tag >> 32 >= 1 && tag >> 32 <= given.size());
                    QVERIFY((tag & 0xFFFFFFFF) < given[size_t(tag >> 32) - 1]);
                    if (before != 0 && (before >> 32) == (tag >> 32))
                        QCOMPARE(tag, before + 1);
                    before = tag;
                }
                takenPages += pages;
            }
            // Kept pages go first: fresh ones only once they are used up.
            QCOMPARE(seen.size(), std::min(keptPages, takenPages));
        }
        for (const auto &[block, pages] : blocks) {
            tagPages(block, pages, 0xFFFF); // every page can still be written
            giveBlock(block, pages * page);
        }
    }

    void blocksAreKeptOnlyWhileAKeeperLives_data() {
        QTest::addColumn<bool>("keeperEndsFirst");
        QTest::newRow("no keeper") << false;
        QTest::newRow("the keeper ended") << true;
    }
    void blocksAreKeptOnlyWhileAKeeperLives() {
        QFETCH(bool, keeperEndsFirst);
        constexpr size_t pages = 512;
        {
            std::optional<KeepingBlocks> keeping;
            if (keeperEndsFirst)
                keeping.emplace();
            void *block = takeBlock(pages * page);
            tagPages(block, pages, 7);
            giveBlock(block, pages * page);
        }
        const KeepingBlocks keepingAgain;
        void *fresh = takeBlock(pages * page);
        for (size_t p = 0; p < pages; ++p)
            QCOMPARE(tagOf(fresh, p), std::uint64_t(0));
        giveBlock(fresh, pages * page);
    }

    // A block most of whose pages hold nothing (never touched, or given back) is not
    // kept: it would give the next blocks nothing and take the room of those that do.
    void blocksWithoutPagesAreNotKept_data() {
        QTest::addColumn<bool>("released");
        QTest::newRow("never touched") << false;
        QTest::newRow("pages given back") << true;
    }
    void blocksWithoutPagesAreNotKept() {
        QFETCH(bool, released);
        constexpr size_t pages = 300;
        const KeepingBlocks keeping;
        void *backed = takeBlock(pages * page);
        void *empty = takeBlock(pages * page);
        tagPages(backed, pages, 5);
        if (released) {
            tagPages(empty, pages, 6);
            releasePages(empty, static_cast<char *>(empty) + pages * page);
        }
        giveBlock(backed, pages * page);
        giveBlock(empty, pages * page); // the last given: it would be taken first
        void *block = takeBlock(pages * page);
        QVERIFY(holdsPagesOf(block, pages, 5));
        giveBlock(block, pages * page);
    }

    // A vector emptied to let its memory go gives its block back at once, and the next
    // block taken while blocks are kept is made of its pages; an assignment of `{}`
    // only cleared it, and the memory stayed with the vector.
    void emptiedVectorsGiveTheirBlockBack() {
        constexpr size_t pages = 300;
        const KeepingBlocks keeping;
        BigVector<std::uint64_t> records(pages * page / sizeof(std::uint64_t));
        tagPages(records.data(), pages, 9);
        freeNow(records);
        QCOMPARE(records.capacity(), size_t(0));
        void *block = takeBlock(pages * page);
        QVERIFY(holdsPagesOf(block, pages, 9));
        giveBlock(block, pages * page);
    }

    // Fresh blocks whose fronts hold some pages already get memory for the rest from
    // their backs, side by side, up to each front; what the fronts hold stays as it
    // was.
    void backFillerGivesPagesUpToTheFronts_data() {
        QTest::addColumn<std::vector<size_t>>("pages");
        QTest::addColumn<size_t>("filled"); // pages of each front written first
        QTest::newRow("one block") << std::vector<size_t>{6000} << size_t(0);
        QTest::newRow("blocks side by side, fronts written")
            << std::vector<size_t>{2048, 5000, 3001} << size_t(700);
    }
    void backFillerGivesPagesUpToTheFronts() {
#if defined(Q_OS_LINUX) && defined(MADV_POPULATE_WRITE)
        QFETCH(std::vector<size_t>, pages);
        QFETCH(size_t, filled);
        std::vector<BackFiller::Block> blocks;
        for (size_t k = 0; k < pages.size(); ++k) {
            void *block = takeBlock(pages[k] * page);
            QVERIFY(!backed(block, filled, pages[k]));
            tagPages(block, filled, std::uint32_t(k + 1));
            blocks.push_back({block, qsizetype(pages[k] * page), qsizetype(filled * page)});
        }
        BackFiller filler(blocks, 0);
        for (size_t k = 0; k < pages.size(); ++k)
            QTRY_VERIFY(backed(blocks[k].begin, filled, pages[k]));
        filler.stop();
        for (size_t k = 0; k < pages.size(); ++k) {
            QVERIFY(holdsPagesOf(blocks[k].begin, filled, std::uint32_t(k + 1)));
            giveBlock(blocks[k].begin, pages[k] * page);
        }
#else
        QSKIP("Pages are given memory ahead only where the system can.");
#endif
    }

    // A vector of entries starts as zeros where its block is made of pages that held
    // something: a sort's arrays count on it.
    void arraysOfKeptPagesStartAsZeros() {
        constexpr size_t count = (size_t(2) << 20) / sizeof(std::uint64_t);
        const auto zeros = [](const BigVector<std::uint64_t> &v) {
            return std::all_of(v.begin(), v.end(), [](std::uint64_t x) { return x == 0; });
        };
        const KeepingBlocks keeping;
        { BigVector<std::uint64_t> used(count, ~std::uint64_t(0)); }
        {
            BigVector<std::uint64_t> made(count);
            QVERIFY(zeros(made));
            std::fill(made.begin(), made.end(), ~std::uint64_t(0));
        }
        BigVector<std::uint64_t> grown;
        grown.resize(count);
        QVERIFY(zeros(grown));
    }
};

QTEST_APPLESS_MAIN(TestBigBlocks)
#include "tst_bigblocks.moc"
