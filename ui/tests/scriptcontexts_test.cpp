#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/object/cmobject.h"
#include "ui/app/fconsole.h"
#include "ui/app/fscript.h"
#include "ui/app/fscriptcontext.h"
#include "ui/app/scriptenginelist.h"
#include "ui/app/scriptvariant.h"

namespace scriptcontexts_test {

// An engine context that records what the host asks of it.
class FakeEngine : public IScriptContext {
public:
    Orvantide::tresult queryInterface(const Orvantide::TUID, void** obj) override
    {
        *obj = nullptr;
        return Orvantide::kNoInterface;
    }
    uint32_t addRef() override { return ++refs; }
    uint32_t release() override { return --refs; }
    void setHost(IScriptHost* h) override { host = h; }
    int32_t compile(uintptr_t* handle, const char* text, int32_t length, int32_t reserved,
                    const ScriptSourceInfo* source) override
    {
        compiled.emplace_back(text, static_cast<size_t>(length));
        lastReserved = reserved;
        lastSource = source;
        if (fail)
            return 1;
        *handle = nextHandle++;
        return 0;
    }
    void releaseScript(uintptr_t handle) override { freed.push_back(handle); }

    uint32_t refs = 1;
    IScriptHost* host = nullptr;
    bool fail = false;
    uintptr_t nextHandle = 7;
    int32_t lastReserved = -1;
    const ScriptSourceInfo* lastSource = nullptr;
    std::vector<std::string> compiled;
    std::vector<uintptr_t> freed;
};

class ScriptContexts : public ::testing::Test {
protected:
    ScriptContexts()
    {
        engine.addRef();   // the reference the context takes over
        context = new FScriptContext(&engine);
    }
    ~ScriptContexts() override
    {
        context->releaseReference();
        EXPECT_EQ(engine.refs, 1u);
        EXPECT_EQ(engine.host, nullptr);
    }

    FakeEngine engine;
    FScriptContext* context = nullptr;
};

TEST_F(ScriptContexts, CompileReachesTheEngineOnlyWithText)
{
    EXPECT_EQ(engine.host, static_cast<IScriptHost*>(context));
    EXPECT_EQ(context->compile(nullptr, -1, nullptr), 0u);
    EXPECT_EQ(context->compile("", -1, nullptr), 0u);
    EXPECT_EQ(context->compile("abc", 0, nullptr), 0u);
    EXPECT_TRUE(engine.compiled.empty());

    ScriptSourceInfo source;
    source.name = "doc.xml@onLoad";
    EXPECT_EQ(context->compile("x = 1; trailing", 5, &source), 7u);
    EXPECT_EQ(context->compile("y = 2", -1, nullptr), 8u);
    ASSERT_EQ(engine.compiled.size(), 2u);
    EXPECT_EQ(engine.compiled[0], "x = 1");   // the given length, not up to the zero
    EXPECT_EQ(engine.compiled[1], "y = 2");
    EXPECT_EQ(engine.lastReserved, 0);
    EXPECT_EQ(engine.lastSource, nullptr);

    engine.fail = true;
    EXPECT_EQ(context->compile("broken(", -1, nullptr), 0u);
}

TEST_F(ScriptContexts, ScriptFreesItsHandleAndKeepsTheContextAlive)
{
    const uintptr_t handle = context->compile("f()", -1, nullptr);
    auto* script = new FScript(handle, context);
    auto* empty = new FScript(0, context);
    context->addReference();
    EXPECT_EQ(context->releaseReference(), 3);   // this test, and each script
    empty->releaseReference();
    EXPECT_TRUE(engine.freed.empty());
    script->releaseReference();
    EXPECT_EQ(engine.freed, (std::vector<uintptr_t>{handle}));
}

TEST_F(ScriptContexts, ErrorReportsFormatIntoTheConsole)
{
    struct Row {
        int32_t number;
        const char* text;
        const char* source;
        int32_t line;
        const char* description;
        const char* expected;
    };
    const Row rows[] = {
        {1004, "foo", "skin.xml@onLoad", 12, "unexpected token", "skin.xml@onLoad(12): Error 1004: 'foo' unexpected token\n"},
        {0, nullptr, nullptr, 3, nullptr, "(3): Error : '' \n"},
        {-5, "x", "s", -1, "", "s(-1): Error -5: 'x' \n"},
    };
    ScriptError error;
    // Without a console nothing is written and nothing breaks.
    error.errorNumber = 1;
    engine.host->reportError(0, &error);

    auto* console = new FConsole;
    context->setConsole(console);
    context->setConsole(console);   // the same one again keeps one reference
    for (const Row& row : rows) {
        error.errorNumber = row.number;
        error.text = row.text;
        error.source = row.source;
        error.line = row.line;
        error.description = row.description;
        const size_t before = console->contents().size();
        engine.host->reportError(0, &error);
        EXPECT_EQ(console->contents().substr(before), row.expected);
    }
    engine.host->reportError(0, nullptr);
    context->setConsole(nullptr);
    EXPECT_EQ(console->releaseReference(), 0);   // the context gave its reference back
}

// An allocator that counts what it frees.
class CountingAllocator : public Orvantide::IMemoryAllocator {
public:
    Orvantide::tresult queryInterface(const Orvantide::TUID, void** obj) override
    {
        *obj = nullptr;
        return Orvantide::kNoInterface;
    }
    uint32_t addRef() override { return 1; }
    uint32_t release() override { return 1; }
    void* allocate(int64_t size) override { return size < 0 ? nullptr : std::malloc(static_cast<size_t>(size)); }
    void* reallocate(void* block, int64_t size) override { return std::realloc(block, static_cast<size_t>(size)); }
    void free(void* block) override
    {
        if (block)
            ++freed;
        std::free(block);
    }
    int freed = 0;
};

// Writes a value into the record as an engine does: the type word, then the value 8 bytes in.
void engineWrites(ScriptVariant& variant, uint16_t type, const void* value)
{
    auto* bytes = reinterpret_cast<unsigned char*>(&variant.value);
    std::memcpy(bytes, &type, sizeof type);
    std::memcpy(bytes + 8, value, 8);
}

TEST(ScriptVariantRecord, EngineStringsAreFreedThroughTheOwner)
{
    CountingAllocator allocator;
    {
        ScriptVariant result(&allocator);
        EXPECT_EQ(result.value.getType(), 0);
        EXPECT_EQ(result.value.getInt(), 0);
    }
    EXPECT_EQ(allocator.freed, 0);
    {
        ScriptVariant result(&allocator);
        char* text = static_cast<char*>(allocator.allocate(6));
        std::memcpy(text, "hello", 6);
        engineWrites(result, ScriptVariant::kEngineString | AttributeVariant::kString, &text);
        EXPECT_STREQ(result.value.getString(), "hello");
    }
    EXPECT_EQ(allocator.freed, 1);
    {
        // An integer result is not freed, nor a string the engine did not allocate.
        ScriptVariant number(&allocator);
        const int64_t value = 42;
        engineWrites(number, AttributeVariant::kInteger | ScriptVariant::kEngineString, &value);
        ScriptVariant borrowed(&allocator);
        static const char kText[] = "static";
        const char* pointer = kText;
        engineWrites(borrowed, AttributeVariant::kString, &pointer);
    }
    EXPECT_EQ(allocator.freed, 1);
}

TEST(ScriptEngineLists, FirstListStaysRegisteredUntilItGoes)
{
    ASSERT_EQ(ScriptEngineList::instance(), nullptr);
    auto* first = new ScriptEngineList;
    EXPECT_EQ(ScriptEngineList::instance(), first);
    auto* second = new ScriptEngineList;
    EXPECT_EQ(ScriptEngineList::instance(), first);
    second->releaseReference();
    EXPECT_EQ(ScriptEngineList::instance(), first);
    first->releaseReference();
    EXPECT_EQ(ScriptEngineList::instance(), nullptr);
}

} // namespace scriptcontexts_test
