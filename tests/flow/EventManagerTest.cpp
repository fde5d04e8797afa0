/*
 * Checks the event bus, which keeps an ordered list of handlers for each key, and the payload that
 * an emission carries to them. A handler pairs an object with one of its methods; tests register
 * it on the bus, emit a key, and compare what the objects recorded with the expected calls. The
 * listeners of a test write to one shared list, so the order between them shows too. Log lines are
 * part of the contract: a duplicate, an unknown key or a misread item leaves one, and ordinary use
 * leaves none.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "TestEngine.h"
#include "flow/EventManager.h"

namespace eventtest {

using Calls = std::vector<std::string>;

// A listener that writes "<name>.<method>" for every call it gets.
class Listener {
public:
    // Keeps only a pointer to the call list, which must outlive the listener.
    Listener(std::string name, Calls* calls) : mName(std::move(name)), mCalls(calls) {}
    void OnA(const EventParam&) { mCalls->push_back(mName + ".A"); }
    void OnB(const EventParam&) { mCalls->push_back(mName + ".B"); }

private:
    std::string mName;
    Calls* mCalls;
};

// Listener is its second base, so a DerivedListener* and its Listener* differ.
struct Padding {
    // The member gives this base a size of its own, so the Listener part starts further into the
    // object. An empty base could share its address, and the two pointers would then not differ.
    double unused[2] = {};
};
class DerivedListener : public Padding, public Listener {
public:
    using Listener::Listener;
};

// Registers its handlers the way the archer does: every time it is enabled.
class Archer {
public:
    // Builds new callbacks on each run, so the bus can spot a repeat only by comparing target and
    // method. Nothing here removes them again.
    void OnEnable() {
        EventManager& bus = EventManager::Instace();
        bus.AddEvent(EventKey::UpdateArcherAngle, CallBack::Bind<&Archer::UpdateArcherAngle>(this));
        bus.AddEvent(EventKey::DrawPos, CallBack::Bind<&Archer::Draw>(this));
        bus.AddEvent(EventKey::ShootArrow, CallBack::Bind<&Archer::ShootArrow>(this));
    }
    void UpdateArcherAngle(const EventParam& param) { angles.push_back(param.GetFloat(0)); }
    void Draw(const EventParam& param) {
        drawLengths.push_back(param.GetFloat(0));
        drawDirections.push_back(param.GetVec3(1));
    }
    void ShootArrow(const EventParam& param) { shots.push_back(param.GetVec3(0) * param.GetFloat(1)); }

    std::vector<float> angles;
    std::vector<float> drawLengths;
    std::vector<engine::Vec3> drawDirections;
    std::vector<engine::Vec3> shots;
};

// While handling, adds the handlers of `others` to `key` and to HideFinger.
class Adder {
public:
    // The handlers bind to the addresses of the elements, so the vector must not grow or be
    // destroyed while they are registered.
    Adder(EventKey key, std::vector<Listener>* others, Calls* calls) : mKey(key), mOthers(others), mCalls(calls) {}
    void OnEvent(const EventParam&) {
        mCalls->push_back("adder");
        for (Listener& l : *mOthers) {
            EventManager::Instace().AddEvent(mKey, CallBack::Bind<&Listener::OnA>(&l));
            EventManager::Instace().AddEvent(EventKey::HideFinger, CallBack::Bind<&Listener::OnB>(&l));
        }
    }

private:
    EventKey mKey;
    std::vector<Listener>* mOthers;
    Calls* mCalls;
};

// Remembers what each call received.
class PayloadProbe {
public:
    // The address is kept only to be compared with the caller's object. The payload belongs to
    // whoever emits it, so the values needed later are copied out here.
    void OnEvent(const EventParam& param) {
        seen.push_back(&param);
        lengths.push_back(param.GetFloat(0));
        directions.push_back(param.GetVec3(1));
    }
    std::vector<const EventParam*> seen;
    std::vector<float> lengths;
    std::vector<engine::Vec3> directions;
};

}  // namespace eventtest

using eventtest::Calls;
using eventtest::Listener;

class EventManagerTest : public testutil::EngineTest {
protected:
    // Fetched on every call instead of being kept as a reference, because Restart replaces the
    // bus.
    static EventManager& Bus() { return EventManager::Instace(); }
    // Each call builds a new CallBack, so adding with A(a) and removing with A(a) works by
    // equality, not by handing the same object back.
    static CallBack A(Listener& l) { return CallBack::Bind<&Listener::OnA>(&l); }
    static CallBack B(Listener& l) { return CallBack::Bind<&Listener::OnB>(&l); }

    // Copies the texts in the order they were logged, so comparing the whole vector checks their
    // number and order as well.
    std::vector<std::string> LogTexts() {
        std::vector<std::string> out;
        for (const auto& line : Log().Lines()) out.push_back(line.text);
        return out;
    }

    // Shared by the listeners of a test, and as a fixture member it is empty at the start of each
    // one and outlives the local listeners.
    Calls calls;
};

TEST_F(EventManagerTest, AddingTheSameHandlerTwiceKeepsOneAndLogsOnce) {
    Listener a("a", &calls);
    Bus().AddEvent(EventKey::RefreshFPS, A(a));
    Bus().AddEvent(EventKey::RefreshFPS, A(a));

    EXPECT_EQ(Bus().HandlerCount(EventKey::RefreshFPS), 1u);
    // The single entry shows that the first addition was silent; the line names the refused
    // handler by its qualified method name.
    EXPECT_EQ(LogTexts(), std::vector<std::string>{"已添加该事件监听:eventtest::Listener::OnA"});

    Bus().EmitEvent(EventKey::RefreshFPS, EventParam{60});
    EXPECT_EQ(calls, (Calls{"a.A"}));
}

// The lines must come in the order in which OnEnable adds its handlers.
TEST_F(EventManagerTest, ArcherEnabledAgainKeepsOneHandlerPerKeyAndLogsThreeLines) {
    eventtest::Archer archer;
    archer.OnEnable();
    EXPECT_TRUE(Log().Lines().empty());
    archer.OnEnable();  // disabled and enabled again: nothing removed in between

    EXPECT_EQ(LogTexts(), (std::vector<std::string>{"已添加该事件监听:eventtest::Archer::UpdateArcherAngle",
                                                    "已添加该事件监听:eventtest::Archer::Draw",
                                                    "已添加该事件监听:eventtest::Archer::ShootArrow"}));

    // The position of each item is agreed between the sender and the Archer methods: DrawPos has
    // its length at 0 and its direction at 1, while ShootArrow has its direction first and its
    // factor second.
    Bus().EmitEvent(EventKey::UpdateArcherAngle, EventParam{35.0f});
    Bus().EmitEvent(EventKey::DrawPos, EventParam{120.0f, engine::Vec3{0.6f, 0.8f, 0.0f}});
    Bus().EmitEvent(EventKey::ShootArrow, EventParam{engine::Vec3{0.0f, 1.0f, 0.0f}, 2.0f});

    // One entry in each list, although OnEnable ran twice.
    EXPECT_EQ(archer.angles, std::vector<float>{35.0f});
    EXPECT_EQ(archer.drawLengths, std::vector<float>{120.0f});
    EXPECT_EQ(archer.drawDirections, (std::vector<engine::Vec3>{{0.6f, 0.8f, 0.0f}}));
    // The direction {0, 1, 0} times the factor 2.
    EXPECT_EQ(archer.shots, (std::vector<engine::Vec3>{{0.0f, 2.0f, 0.0f}}));
}

TEST_F(EventManagerTest, HandlerBuiltAnewRemovesTheRegisteredOneAndTheEmptyKeyStaysQuiet) {
    Listener a("a", &calls);
    Bus().AddEvent(EventKey::CreateHeart, CallBack::Bind<&Listener::OnA>(&a));
    Bus().RemoveEvent(EventKey::CreateHeart, CallBack::Bind<&Listener::OnA>(&a));

    EXPECT_EQ(Bus().HandlerCount(EventKey::CreateHeart), 0u);
    // Removing the last handler empties the list but keeps the key known. That is why the emission
    // below writes nothing, while emitting a key that was never added logs a line.
    EXPECT_TRUE(Bus().HasEvent(EventKey::CreateHeart));
    Bus().EmitEvent(EventKey::CreateHeart, EventParam{engine::Vec3{1.0f, 2.0f, 0.0f}});
    EXPECT_TRUE(calls.empty());
    EXPECT_TRUE(Log().Lines().empty());
}

TEST_F(EventManagerTest, HandlersAreEqualOnlyForTheSameTargetAndMethod) {
    Listener a("a", &calls);
    Listener b("b", &calls);
    eventtest::DerivedListener d("d", &calls);
    struct Case {
        const char* what;
        CallBack x;
        CallBack y;
        bool equal;
    };
    // The last row passes the same object through two pointer types. Bind must convert to
    // Listener* before it stores the target, or the two would hold different addresses and compare
    // unequal.
    const Case cases[] = {
        {"same target, same method", A(a), A(a), true},
        {"same target, other method", A(a), B(a), false},
        {"other target, same method", A(a), A(b), false},
        {"derived and base pointer to one object", CallBack::Bind<&Listener::OnA>(&d),
         CallBack::Bind<&Listener::OnA>(static_cast<Listener*>(&d)), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.x == c.y, c.equal);
    }
    // Builds a callback and calls it on the spot, without the bus. Reading the right name proves
    // that the pointer was shifted to the Listener part of the object.
    CallBack::Bind<&Listener::OnA> (&d)(EventParam{});
    EXPECT_EQ(calls, (Calls{"d.A"}));  // called on the right object
}

TEST_F(EventManagerTest, IrregularCasesWriteTheExpectedLinesOnly) {
    struct Case {
        const char* what;
        // The two listeners are passed in because they are made anew for each case. The lambdas
        // capture nothing and can still use Bus, A and B, since those are static.
        std::function<void(Listener& a, Listener& b)> act;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"emit a key never added",
         [](Listener&, Listener&) { Bus().EmitEvent(EventKey::ShowNewBabyTip, EventParam{0}); },
         {"没有添加该事件:ShowNewBabyTip"}},
        {"remove from a key never added",
         [](Listener& a, Listener&) { Bus().RemoveEvent(EventKey::RefreshFPS, A(a)); },
         {"没有添加该事件监听:RefreshFPS"}},
        {"remove a handler the key does not hold",
         [](Listener& a, Listener& b) {
             // Both removals miss, one by target and one by method. They stay silent because the
             // key itself is known.
             Bus().AddEvent(EventKey::OpenTips, A(a));
             Bus().RemoveEvent(EventKey::OpenTips, A(b));
             Bus().RemoveEvent(EventKey::OpenTips, B(a));
         },
         {}},
        {"emit a key whose list became empty",
         [](Listener& a, Listener&) {
             Bus().AddEvent(EventKey::WhiteEye, A(a));
             Bus().RemoveEvent(EventKey::WhiteEye, A(a));
             Bus().EmitEvent(EventKey::WhiteEye);
         },
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Must come before the case acts: it drops the keys and log lines of the previous one, and
        // with them handlers bound to listeners that no longer exist.
        Restart();  // a fresh game: a new bus
        Listener a("a", &calls);
        Listener b("b", &calls);
        c.act(a, b);
        EXPECT_EQ(LogTexts(), c.lines);
    }
    EXPECT_FALSE(Bus().HasEvent(EventKey::ShowNewBabyTip));
}

TEST_F(EventManagerTest, RemovingAHandlerNotHeldLeavesTheRegisteredOnes) {
    Listener a("a", &calls);
    Listener b("b", &calls);
    Bus().AddEvent(EventKey::OpenTips, A(a));
    Bus().RemoveEvent(EventKey::OpenTips, A(b));
    Bus().RemoveEvent(EventKey::OpenTips, B(a));
    // The two removals above each matched only half of the handler, the method or the target, so
    // a.A must still run.
    Bus().EmitEvent(EventKey::OpenTips, EventParam{"hello"});
    EXPECT_EQ(calls, (Calls{"a.A"}));
}

TEST_F(EventManagerTest, HandlersRunInOrderOfAdditionAndReaddingMovesToTheEnd) {
    Listener a("a", &calls);
    Listener b("b", &calls);
    Listener c("c", &calls);
    Bus().AddEvent(EventKey::HideFinger, A(a));
    Bus().AddEvent(EventKey::HideFinger, B(b));
    Bus().AddEvent(EventKey::HideFinger, A(c));
    Bus().EmitEvent(EventKey::HideFinger);
    EXPECT_EQ(calls, (Calls{"a.A", "b.B", "c.A"}));

    calls.clear();
    // Leaves b and c in place and moves a from first to last, so the order follows the latest
    // addition.
    Bus().RemoveEvent(EventKey::HideFinger, A(a));
    Bus().AddEvent(EventKey::HideFinger, A(a));
    Bus().EmitEvent(EventKey::HideFinger);
    EXPECT_EQ(calls, (Calls{"b.B", "c.A", "a.A"}));
}

TEST_F(EventManagerTest, HandlersAddedDuringAnEmissionJoinFromTheNextOne) {
    // Enough new handlers that the key's list must grow while it is walked.
    std::vector<Listener> others;
    // Filled completely before the adder is registered, because growing the vector would move the
    // listeners whose addresses get bound.
    for (int i = 0; i < 20; ++i) others.emplace_back("n" + std::to_string(i), &calls);
    // The adder adds to the very key it is called from, so the list changes in the middle of the
    // emission.
    eventtest::Adder adder(EventKey::RefreshFPS, &others, &calls);
    Bus().AddEvent(EventKey::RefreshFPS, CallBack::Bind<&eventtest::Adder::OnEvent>(&adder));

    Bus().EmitEvent(EventKey::RefreshFPS, EventParam{30});
    // The twenty handlers are already on the list, as the count of 21 below shows, yet none of
    // them runs in this round.
    EXPECT_EQ(calls, (Calls{"adder"}));
    EXPECT_EQ(Bus().HandlerCount(EventKey::RefreshFPS), 21u);
    EXPECT_EQ(Bus().HandlerCount(EventKey::HideFinger), 20u);

    calls.clear();
    // The adder runs again and offers the same twenty handlers, which are refused as duplicates.
    // So there are 21 calls: the adder and then n0 to n19.
    Bus().EmitEvent(EventKey::RefreshFPS, EventParam{30});
    ASSERT_EQ(calls.size(), 21u);
    EXPECT_EQ(calls.front(), "adder");
    EXPECT_EQ(calls[1], "n0.A");
    EXPECT_EQ(calls.back(), "n19.A");
}

TEST_F(EventManagerTest, EveryHandlerOfAnEmissionGetsTheCallersPayload) {
    eventtest::PayloadProbe first;
    eventtest::PayloadProbe second;
    Bus().AddEvent(EventKey::DrawPos, CallBack::Bind<&eventtest::PayloadProbe::OnEvent>(&first));
    Bus().AddEvent(EventKey::DrawPos, CallBack::Bind<&eventtest::PayloadProbe::OnEvent>(&second));

    // A named object, so that its address can be compared with the one each handler saw.
    const EventParam param{250.5f, engine::Vec3{-0.6f, 0.8f, 0.0f}};
    Bus().EmitEvent(EventKey::DrawPos, param);

    for (const eventtest::PayloadProbe* probe : {&first, &second}) {
        // Stops here if a handler did not run, before the vectors are indexed.
        ASSERT_EQ(probe->seen.size(), 1u);
        EXPECT_EQ(probe->seen[0], &param);  // passed on, not copied
        EXPECT_EQ(probe->lengths[0], 250.5f);
        EXPECT_EQ(probe->directions[0], (engine::Vec3{-0.6f, 0.8f, 0.0f}));
    }
}

TEST_F(EventManagerTest, PayloadItemsAreReadByPositionAndType) {
    EventParam p{7, 1.5f, "tip text", engine::Vec3{1.0f, 2.0f, 3.0f}};
    p.Add(8);  // past the inline items
    p.Add(std::string("a text long enough to leave the small buffer of std::string"));
    // Copied after both additions, so the items beyond the inline ones and the long text have to
    // be carried over as well.
    const EventParam copy = p;

    // The cast gives both pointers one type; without it the list would mix EventParam* and const
    // EventParam*, and its type could not be deduced.
    for (const EventParam* q : {static_cast<const EventParam*>(&p), &copy}) {
        ASSERT_EQ(q->Count(), 6u);
        EXPECT_EQ(q->GetInt(0), 7);
        EXPECT_EQ(q->GetFloat(1), 1.5f);
        EXPECT_EQ(q->GetString(2), "tip text");
        EXPECT_EQ(q->GetVec3(3), (engine::Vec3{1.0f, 2.0f, 3.0f}));
        EXPECT_EQ(q->GetInt(4), 8);
        EXPECT_EQ(q->GetString(5), "a text long enough to leave the small buffer of std::string");
        EXPECT_TRUE(q->Is<float>(1));
        EXPECT_FALSE(q->Is<int>(1));
        // With six items the last position is 5. Asking for the type past the end gives false and,
        // as the empty log below confirms, writes no line.
        EXPECT_FALSE(q->Is<int>(6));
    }
    EXPECT_TRUE(Log().Lines().empty());
    EXPECT_TRUE(EventParam{}.Empty());
}

TEST_F(EventManagerTest, MisreadPayloadItemGivesAZeroValueAndOneLogLine) {
    // The value is not 0 on purpose: a read that converted it to int would give 1 and fail the
    // first case.
    const EventParam p{1.5f};
    struct Case {
        const char* what;
        std::function<bool()> readsZero;
        const char* logFragment;
    };
    const Case cases[] = {
        {"float read as int", [&] { return p.GetInt(0) == 0; }, "item 0 is a float, not an int"},
        {"float read as text", [&] { return p.GetString(0).empty(); }, "item 0 is a float, not a text"},
        {"float read as Vec3", [&] { return p.GetVec3(0) == engine::Vec3{}; }, "item 0 is a float, not a Vec3"},
        {"past the end", [&] { return p.GetFloat(1) == 0.0f; }, "no item 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Cleared for each case, so that the single line counted below belongs to this read.
        Log().Clear();
        EXPECT_TRUE(c.readsZero());
        // Stops before Lines()[0] is used in the message if the log is empty.
        ASSERT_EQ(Log().Lines().size(), 1u);
        EXPECT_TRUE(Log().Contains(c.logFragment)) << Log().Lines()[0].text;
    }
}

// Needs no engine, so it is a plain TEST. It pins both number and name of each key in the table,
// so reordering the enum shows up here.
TEST(EventKeyTest, KeysKeepTheirNumbersAndNames) {
    struct Case {
        EventKey key;
        int value;
        const char* name;
    };
    const Case cases[] = {
        {EventKey::show_native, 0, "show_native"},
        {EventKey::hide_native, 1, "hide_native"},
        {EventKey::OpenTips, 3, "OpenTips"},
        {EventKey::RefreshFPS, 4, "RefreshFPS"},
        {EventKey::RefreshMoney, 5, "RefreshMoney"},
        {EventKey::RefreshGem, 6, "RefreshGem"},
        {EventKey::UpdateArcherAngle, 7, "UpdateArcherAngle"},
        {EventKey::DrawPos, 8, "DrawPos"},
        {EventKey::ShootArrow, 9, "ShootArrow"},
        {EventKey::WhiteEye, 10, "WhiteEye"},
        {EventKey::CreateHeart, 11, "CreateHeart"},
        {EventKey::ShowNewBabyTip, 12, "ShowNewBabyTip"},
        {EventKey::HideFinger, 13, "HideFinger"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(static_cast<int>(c.key), c.value) << c.name;
        EXPECT_STREQ(EventKeyName(c.key), c.name);
    }
    // The table skips 2; a number without a key gives its digits as the name instead of null or an
    // empty text.
    EXPECT_STREQ(EventKeyName(static_cast<EventKey>(2)), "2");
}
