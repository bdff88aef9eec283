// The visits without sockets: each script is a run of events, each event with exactly what goes
// to whom and who is closed afterwards.
#include "rules/visits.h"

#include <cctype>
#include <chrono>
#include <deque>
#include <ostream>
#include <string>
#include <vector>

#include <QJsonDocument>

#include <gtest/gtest.h>

namespace vornik::service {

// GoogleTest finds this overload by argument-dependent lookup, so it has to stay in the namespace
// of Delivery and outside the unnamed one. With it a failed comparison shows each delivery as the
// peer's id and the message in JSON.
void PrintTo(const Delivery& delivery, std::ostream* out) {
    *out << delivery.to << " <- "
         << QJsonDocument(delivery.message).toJson(QJsonDocument::Compact).toStdString();
}

namespace {

// The ids are the caller's to choose: a peer is introduced with one when it joins, and deliveries
// and closes name it by the same one. What a peer is depends on the join call, not on the number,
// so otherConsole can also stand for a second customer further down.
constexpr PeerId customer = 1;
constexpr PeerId console = 2;
constexpr PeerId helper = 3;
constexpr PeerId otherHelper = 4;
constexpr PeerId otherConsole = 5;
// The limit counts as reached at 60 seconds, not after them. In the expiry script a pointer report
// at 59 seconds starts the count anew; a further 59 seconds change nothing, and one more second
// ends the visit.
constexpr auto expiry = std::chrono::seconds(60);

// Each value stands for one call into Visits: the joins for customerJoined, consoleJoined and
// helperJoined, Sends for received, Leaves for left, and Waits for moving the clock and then
// calling expire. HelperTurnedAway makes the same call as HelperJoins but expects false from it.
enum class Event {
    CustomerJoins,
    ConsoleJoins,
    HelperJoins,
    HelperTurnedAway,
    Sends,
    Leaves,
    Waits
};

// One event with its whole effect. Leaving out the last fields is a claim as well: with the empty
// defaults the step passes only if nothing is sent and no one is closed, which is how the scripts
// show that a message is ignored.
struct Step {
    Event event;
    // Stays 0 for Waits, which concerns no single peer.
    PeerId peer = 0;
    // The message sent; for Waits, the seconds waited; for a helper joining, its source when
    // not the usual one; for a console joining, its technician's name.
    const char* message = "";
    // Compared as a sequence, so the order across peers matters as much as the content. On a
    // request, for instance, the helper's offer comes before the console's session, the customer's
    // state and the change of the list.
    std::vector<std::pair<PeerId, const char*>> expected = {};
    // Also in order. A peer that left by itself is not listed: when the helper leaves during
    // control, only the customer is closed. No script expects a console to be closed, since a
    // console goes on to other visits.
    std::vector<PeerId> closes = {};
};

struct Script {
    const char* name;
    std::vector<Step> steps;
};

// Used when GoogleTest shows the parameter of a failed test, so that it prints the name and not
// the whole list of steps.
void PrintTo(const Script& script, std::ostream* out) {
    *out << script.name;
}

// Text that does not parse, or is no JSON object, becomes an empty object without an error.
// Messages are compared as objects, so the order of keys and the spacing in the literals do not
// matter, but a slip in an expected literal shows up as {} in the comparison.
QJsonObject object(const char* json) {
    return QJsonDocument::fromJson(json).object();
}

QString source(const char* given) {
    return *given == '\0' ? QStringLiteral("192.0.2.1") : QString::fromLatin1(given);
}

// Steps shared by the scripts: a customer called Ann with her screen, a console watching, a
// greeted helper attached by the number, a request from Tom's console, and control. The console
// sends a name of its own, which no one is shown.
std::vector<Step> opened() {
    // Several steps here check a rule in passing. The name arrives as " Ann " and is shown
    // trimmed, and the visit is called Customer until then. The screen size is stored without
    // telling anyone. The right code sent before the hello is ignored: it neither attaches the
    // helper nor counts as a failure, so the scripts on wrong numbers start from zero.
    return {
        {Event::CustomerJoins,
         customer,
         "",
         {{customer, R"({"type":"visit","code":"000042"})"},
          {customer, R"({"type":"state","state":"waiting"})"}}},
        {Event::ConsoleJoins,
         console,
         "Tom",
         {{console,
           R"({"type":"visits","visits":[{"code":"000042","customer":"Customer","state":"waiting"}],"techName":"Tom"})"}}},
        {Event::Sends, customer, R"({"type":"screen","width":1600,"height":1000})"},
        {Event::Sends,
         customer,
         R"({"type":"name","name":" Ann "})",
         {{console,
           R"({"type":"visit-changed","visit":{"code":"000042","customer":"Ann","state":"waiting"}})"}}},
        {Event::HelperJoins, helper},
        {Event::Sends, helper, R"({"type":"code","code":"000042"})"},
        {Event::Sends,
         helper,
         R"({"type":"hello","platform":"linux","version":"0.1.0"})",
         {{helper, R"({"type":"need-code"})"}}},
    };
}

std::vector<Step> attached() {
    // After the hello the same code is accepted. The helper itself gets no message for it; it next
    // hears something when a console asks for the visit.
    std::vector<Step> steps = opened();
    steps.push_back(
        {Event::Sends,
         helper,
         R"({"type":"code","code":"000042"})",
         {{customer, R"({"type":"state","state":"helper"})"},
          {console,
           R"({"type":"visit-changed","visit":{"code":"000042","customer":"Ann","state":"helper"}})"}}});
    return steps;
}

std::vector<Step> asking() {
    std::vector<Step> steps = attached();
    // The request carries the name Eve, yet the helper and the customer are shown Tom, the name
    // given when the console joined. A name in a request must never reach them, or a console could
    // pose as someone else.
    steps.push_back(
        {Event::Sends,
         console,
         R"({"type":"request","code":"000042","techName":"Eve"})",
         {{helper, R"({"type":"offer","techName":"Tom","customer":"Ann","code":"000042"})"},
          {console, R"({"type":"session","code":"000042","state":"asking","customer":"Ann"})"},
          {customer, R"({"type":"state","state":"asking","techName":"Tom"})"},
          {console,
           R"({"type":"visit-changed","visit":{"code":"000042","customer":"Ann","state":"asking"}})"}}});
    return steps;
}

std::vector<Step> inControl() {
    std::vector<Step> steps = asking();
    // Control begins only when the helper answers the offer with bind. The screen stored in
    // opened() now goes to the helper and the console, and the platform from the helper's hello
    // goes to the console. Both are missing from the session message while the state is still
    // asking.
    steps.push_back(
        {Event::Sends,
         helper,
         R"({"type":"bind"})",
         {{helper, R"({"type":"bound","screen":{"width":1600,"height":1000}})"},
          {console,
           R"({"type":"session","code":"000042","state":"control","customer":"Ann","screen":{"width":1600,"height":1000},"platform":"linux"})"},
          {customer, R"({"type":"state","state":"control","techName":"Tom"})"},
          {console,
           R"({"type":"visit-changed","visit":{"code":"000042","customer":"Ann","state":"control"}})"}}});
    return steps;
}

// The lists are taken by value, so an opening can be extended for one script without changing it
// for another. The shared steps run and are checked again in each script built on them, so a
// change in what they deliver has to be made in the functions above and fails many scripts until
// it is.
Script with(const char* name, std::vector<Step> start, std::vector<Step> more) {
    start.insert(start.end(), more.begin(), more.end());
    return {name, start};
}

// When a visit ends, this is the last message to a console that is still there, after the session
// message that gives the reason. No visit-changed is sent for the ended state.
const char* const removed = R"({"type":"visit-removed","code":"000042"})";

const char* const hello = R"({"type":"hello","platform":"linux","version":"0.1.0"})";
// The same text answers a number that is not open, one of the wrong length and one that already
// has a helper. A guesser thus cannot tell an occupied number from an unused one.
const char* const wrong =
    R"({"type":"error","message":"That reference number isn't open. Check the number on the Vornik page and try again.","retry":true})";
// Sent for the fifth wrong number of one connection, in place of the usual answer, and the helper
// is closed with it. That is why it does not invite another try.
const char* const tooMany =
    R"({"type":"error","message":"Too many wrong reference numbers. Reload the Vornik page and start again.","retry":false})";
// Belongs to the address and not to the connection. After five failures from one helper, a second
// helper at the same address gets this even for the right number. It is not closed, and the same
// attempt one second later succeeds.
const char* const limited =
    R"({"type":"error","message":"Too many wrong reference numbers from this network. Wait a minute, then try again.","retry":true})";

// The table behind VisitsTest, one test for each entry. A step without expected deliveries is
// often the point of its script: input before control, an x of 2, the unknown display state
// "lost", a width of -1, a marker of 16, the language "pt BR" and an sdp that ends its line with a
// bare newline are all dropped without an answer. Accepted messages are built anew when passed on,
// so that unknown keys such as "extra" do not get through.
std::vector<Script> scripts() {
    // In the script on five wrong numbers, 000041, 12345, 000043 and 000044 each get the answer
    // that allows another try. The JSON number 42 is no string, so it is neither answered nor
    // counted. 000045 is then the fifth failure and closes the helper, after which even the right
    // number from that peer is ignored. In the sharing script a repeated screen message with the
    // same size sends nothing, while a new size, a new marker or newly shared source binds the
    // helper again.
    return {
        with(
            "input and pointer reports flow only under control", asking(),
            {
                {Event::Sends, console, R"({"type":"input","e":{"t":"move","x":0.5,"y":0.5}})"},
                {Event::Sends, console, R"({"type":"input","e":{"t":"text","s":"ab"}})"},
                {Event::Sends, helper, R"({"type":"pointer","x":0.5,"y":0.5,"v":true})"},
                {Event::Sends,
                 helper,
                 R"({"type":"bind"})",
                 {{helper, R"({"type":"bound","screen":{"width":1600,"height":1000}})"},
                  {console,
                   R"({"type":"session","code":"000042","state":"control","customer":"Ann","screen":{"width":1600,"height":1000},"platform":"linux"})"},
                  {customer, R"({"type":"state","state":"control","techName":"Tom"})"},
                  {console,
                   R"({"type":"visit-changed","visit":{"code":"000042","customer":"Ann","state":"control"}})"}}},
                {Event::Sends,
                 console,
                 R"({"type":"input","e":{"t":"move","x":0.25,"y":0.5,"extra":1}})",
                 {{helper, R"({"type":"input","e":{"t":"move","x":0.25,"y":0.5}})"}}},
                {Event::Sends,
                 console,
                 R"({"type":"input","e":{"t":"text","s":"Grüße\n","down":true}})",
                 {{helper, R"({"type":"input","e":{"t":"text","s":"Grüße\n"}})"}}},
                {Event::Sends, console, R"({"type":"input","e":{"t":"move","x":2,"y":0.5}})"},
                {Event::Sends,
                 helper,
                 R"({"type":"pointer","x":0.125,"y":0.75,"v":true})",
                 {{console, R"({"type":"pointer","x":0.125,"y":0.75,"v":true})"}}},
                {Event::Sends,
                 console,
                 R"({"type":"stop"})",
                 {{helper, R"({"type":"unbound","reason":"tech-stopped"})"},
                  {customer, R"({"type":"state","state":"ended","reason":"tech-stopped"})"},
                  {console,
                   R"({"type":"session","code":"000042","state":"ended","reason":"tech-stopped"})"},
                  {console, removed}},
                 {helper, customer}},
            }),
        with(
            "the display search: reports reach both pages under control, a marker binds again",
            asking(),
            {
                {Event::Sends, helper,
                 R"({"type":"display","state":"finding","width":0,"height":0})"},
                {Event::Sends,
                 helper,
                 R"({"type":"bind"})",
                 {{helper, R"({"type":"bound","screen":{"width":1600,"height":1000}})"},
                  {console,
                   R"({"type":"session","code":"000042","state":"control","customer":"Ann","screen":{"width":1600,"height":1000},"platform":"linux"})"},
                  {customer, R"({"type":"state","state":"control","techName":"Tom"})"},
                  {console,
                   R"({"type":"visit-changed","visit":{"code":"000042","customer":"Ann","state":"control"}})"}}},
                {Event::Sends,
                 helper,
                 R"({"type":"display","state":"finding","width":0,"height":0,"extra":1})",
                 {{console, R"({"type":"display","state":"finding","width":0,"height":0})"},
                  {customer, R"({"type":"display","state":"finding","width":0,"height":0})"}}},
                {Event::Sends, helper, R"({"type":"display","state":"lost","width":0,"height":0})"},
                {Event::Sends, helper,
                 R"({"type":"display","state":"shown","width":-1,"height":0})"},
                {Event::Sends,
                 customer,
                 R"({"type":"screen","width":1600,"height":1000,"marker":1})",
                 {{helper, R"({"type":"bound","screen":{"width":1600,"height":1000,"marker":1}})"},
                  {console,
                   R"({"type":"session","code":"000042","state":"control","customer":"Ann","screen":{"width":1600,"height":1000,"marker":1},"platform":"linux"})"}}},
                {Event::Sends, customer,
                 R"({"type":"screen","width":1600,"height":1000,"marker":16})"},
                // The same size without a marker, as after sharing another display of it.
                {Event::Sends,
                 customer,
                 R"({"type":"screen","width":1600,"height":1000})",
                 {{helper, R"({"type":"bound","screen":{"width":1600,"height":1000}})"},
                  {console,
                   R"({"type":"session","code":"000042","state":"control","customer":"Ann","screen":{"width":1600,"height":1000},"platform":"linux"})"}}},
                {Event::Sends,
                 helper,
                 R"({"type":"display","state":"shown","width":1920,"height":1080})",
                 {{console, R"({"type":"display","state":"shown","width":1920,"height":1080})"},
                  {customer, R"({"type":"display","state":"shown","width":1920,"height":1080})"}}},
            }),
        with("the helper declines", asking(),
             {{Event::Sends,
               helper,
               R"({"type":"decline"})",
               {{customer, R"({"type":"state","state":"ended","reason":"declined"})"},
                {console,
                 R"({"type":"session","code":"000042","state":"ended","reason":"declined"})"},
                {console, removed}},
               {helper, customer}}}),
        with("the helper stops", inControl(),
             {{Event::Sends,
               helper,
               R"({"type":"stop"})",
               {{customer, R"({"type":"state","state":"ended","reason":"helper-stopped"})"},
                {console,
                 R"({"type":"session","code":"000042","state":"ended","reason":"helper-stopped"})"},
                {console, removed}},
               {helper, customer}}}),
        with("the helper leaves", inControl(),
             {{Event::Leaves,
               helper,
               "",
               {{customer, R"({"type":"state","state":"ended","reason":"helper-left"})"},
                {console,
                 R"({"type":"session","code":"000042","state":"ended","reason":"helper-left"})"},
                {console, removed}},
               {customer}}}),
        with("the console leaves", inControl(),
             {{Event::Leaves,
               console,
               "",
               {{helper, R"({"type":"unbound","reason":"tech-left"})"},
                {customer, R"({"type":"state","state":"ended","reason":"tech-left"})"}},
               {helper, customer}}}),
        with("the customer leaves", inControl(),
             {{Event::Leaves,
               customer,
               "",
               {{helper, R"({"type":"unbound","reason":"customer-offline"})"},
                {console,
                 R"({"type":"session","code":"000042","state":"ended","reason":"customer-left"})"},
                {console, removed}},
               {helper}}}),
        with("a visit without activity expires, activity keeps it", inControl(),
             {{Event::Waits, 0, "59"},
              {Event::Sends,
               helper,
               R"({"type":"pointer","x":0,"y":1,"v":false})",
               {{console, R"({"type":"pointer","x":0,"y":1,"v":false})"}}},
              {Event::Waits, 0, "59"},
              {Event::Waits,
               0,
               "1",
               {{helper, R"({"type":"unbound","reason":"expired"})"},
                {customer, R"({"type":"state","state":"ended","reason":"expired"})"},
                {console,
                 R"({"type":"session","code":"000042","state":"ended","reason":"expired"})"},
                {console, removed}},
               {helper, customer}}}),
        with(
            "five wrong numbers end the helper's attempt", opened(),
            {{Event::Sends,
              helper,
              R"({"type":"code","code":"000041"})",
              {{helper,
                R"({"type":"error","message":"That reference number isn't open. Check the number on the Vornik page and try again.","retry":true})"}}},
             {Event::Sends,
              helper,
              R"({"type":"code","code":"12345"})",
              {{helper,
                R"({"type":"error","message":"That reference number isn't open. Check the number on the Vornik page and try again.","retry":true})"}}},
             {Event::Sends, helper, R"({"type":"code","code":42})"},
             {Event::Sends,
              helper,
              R"({"type":"code","code":"000043"})",
              {{helper,
                R"({"type":"error","message":"That reference number isn't open. Check the number on the Vornik page and try again.","retry":true})"}}},
             {Event::Sends,
              helper,
              R"({"type":"code","code":"000044"})",
              {{helper,
                R"({"type":"error","message":"That reference number isn't open. Check the number on the Vornik page and try again.","retry":true})"}}},
             {Event::Sends,
              helper,
              R"({"type":"code","code":"000045"})",
              {{helper,
                R"({"type":"error","message":"Too many wrong reference numbers. Reload the Vornik page and start again.","retry":false})"}},
              {helper}},
             {Event::Sends, helper, R"({"type":"code","code":"000042"})"}}),
        with(
            "a number already attached is refused to a second helper", attached(),
            {{Event::HelperJoins, otherHelper},
             {Event::Sends,
              otherHelper,
              R"({"type":"hello","platform":"linux","version":"0.1.0"})",
              {{otherHelper, R"({"type":"need-code"})"}}},
             {Event::Sends,
              otherHelper,
              R"({"type":"code","code":"000042"})",
              {{customer, R"({"type":"helper-refused"})"},
               {otherHelper,
                R"({"type":"error","message":"That reference number isn't open. Check the number on the Vornik page and try again.","retry":true})"}}}}),
        with(
            "an address past its free failures waits, across connections, even with the right "
            "number",
            opened(),
            {{Event::Sends, helper, R"({"type":"code","code":"000041"})", {{helper, wrong}}},
             {Event::Sends, helper, R"({"type":"code","code":"000043"})", {{helper, wrong}}},
             {Event::Sends, helper, R"({"type":"code","code":"000044"})", {{helper, wrong}}},
             {Event::Sends, helper, R"({"type":"code","code":"000045"})", {{helper, wrong}}},
             {Event::Sends,
              helper,
              R"({"type":"code","code":"000046"})",
              {{helper, tooMany}},
              {helper}},
             {Event::HelperJoins, otherHelper},
             {Event::Sends, otherHelper, hello, {{otherHelper, R"({"type":"need-code"})"}}},
             {Event::Sends,
              otherHelper,
              R"({"type":"code","code":"000042"})",
              {{otherHelper, limited}}},
             {Event::Waits, 0, "1"},
             {Event::Sends,
              otherHelper,
              R"({"type":"code","code":"000042"})",
              {{customer, R"({"type":"state","state":"helper"})"},
               {console,
                R"({"type":"visit-changed","visit":{"code":"000042","customer":"Ann","state":"helper"}})"}}}}),
        with(
            "a helper that leaves before any request frees the number", attached(),
            {{Event::Leaves,
              helper,
              "",
              {{customer, R"({"type":"state","state":"waiting"})"},
               {console,
                R"({"type":"visit-changed","visit":{"code":"000042","customer":"Ann","state":"waiting"}})"}}},
             {Event::HelperJoins, otherHelper},
             {Event::Sends, otherHelper, hello, {{otherHelper, R"({"type":"need-code"})"}}},
             {Event::Sends,
              otherHelper,
              R"({"type":"code","code":"000042"})",
              {{customer, R"({"type":"state","state":"helper"})"},
               {console,
                R"({"type":"visit-changed","visit":{"code":"000042","customer":"Ann","state":"helper"}})"}}}}),
        with(
            "the console hears the platform of the helper that joined last", attached(),
            {{Event::Leaves,
              helper,
              "",
              {{customer, R"({"type":"state","state":"waiting"})"},
               {console,
                R"({"type":"visit-changed","visit":{"code":"000042","customer":"Ann","state":"waiting"}})"}}},
             {Event::HelperJoins, otherHelper},
             {Event::Sends,
              otherHelper,
              R"({"type":"hello","platform":"windows","version":"0.1.0"})",
              {{otherHelper, R"({"type":"need-code"})"}}},
             {Event::Sends,
              otherHelper,
              R"({"type":"code","code":"000042"})",
              {{customer, R"({"type":"state","state":"helper"})"},
               {console,
                R"({"type":"visit-changed","visit":{"code":"000042","customer":"Ann","state":"helper"}})"}}},
             {Event::Sends,
              console,
              R"({"type":"request","code":"000042"})",
              {{otherHelper,
                R"({"type":"offer","techName":"Tom","customer":"Ann","code":"000042"})"},
               {console, R"({"type":"session","code":"000042","state":"asking","customer":"Ann"})"},
               {customer, R"({"type":"state","state":"asking","techName":"Tom"})"},
               {console,
                R"({"type":"visit-changed","visit":{"code":"000042","customer":"Ann","state":"asking"}})"}}},
             {Event::Sends,
              otherHelper,
              R"({"type":"bind"})",
              {{otherHelper, R"({"type":"bound","screen":{"width":1600,"height":1000}})"},
               {console,
                R"({"type":"session","code":"000042","state":"control","customer":"Ann","screen":{"width":1600,"height":1000},"platform":"windows"})"},
               {customer, R"({"type":"state","state":"control","techName":"Tom"})"},
               {console,
                R"({"type":"visit-changed","visit":{"code":"000042","customer":"Ann","state":"control"}})"}}}}),
        {"an address holds only so many helper sockets at once",
         {{Event::HelperJoins, 10},
          {Event::HelperJoins, 11},
          {Event::HelperJoins, 12},
          {Event::HelperJoins, 13},
          {Event::HelperJoins, 14},
          {Event::HelperJoins, 15},
          {Event::HelperJoins, 16},
          {Event::HelperJoins, 17},
          {Event::HelperTurnedAway, 18},
          {Event::HelperJoins, 18, "192.0.2.2"},
          {Event::Leaves, 10},
          {Event::HelperJoins, 19}}},
        {"a console sees each visit open, change and go, and nothing more",
         {{Event::ConsoleJoins,
           console,
           "Tom",
           {{console, R"({"type":"visits","visits":[],"techName":"Tom"})"}}},
          {Event::CustomerJoins,
           customer,
           "",
           {{customer, R"({"type":"visit","code":"000042"})"},
            {customer, R"({"type":"state","state":"waiting"})"},
            {console,
             R"({"type":"visit-changed","visit":{"code":"000042","customer":"Customer","state":"waiting"}})"}}},
          {Event::Sends, customer, R"({"type":"screen","width":1600,"height":1000})"},
          {Event::Sends,
           customer,
           R"({"type":"name","name":"Ann"})",
           {{console,
             R"({"type":"visit-changed","visit":{"code":"000042","customer":"Ann","state":"waiting"}})"}}},
          {Event::Sends,
           customer,
           R"({"type":"language","language":"pt-BR"})",
           {{console,
             R"({"type":"visit-changed","visit":{"code":"000042","customer":"Ann","state":"waiting","language":"pt-BR"}})"}}},
          {Event::Sends, customer, R"({"type":"language","language":"pt BR"})"},
          {Event::Sends, customer, R"({"type":"language","language":7})"},
          {Event::Sends, customer, R"({"type":"language"})"},
          {Event::Leaves, customer, "", {{console, removed}}}}},
        with(
            "a second console cannot take a visit that is asked for", asking(),
            {{Event::ConsoleJoins,
              otherConsole,
              "Eve",
              {{otherConsole,
                R"({"type":"visits","visits":[{"code":"000042","customer":"Ann","state":"asking"}],"techName":"Eve"})"}}},
             {Event::Sends, otherConsole, R"({"type":"request","code":"000042","techName":"Eve"})"},
             {Event::Sends, otherConsole, R"({"type":"stop"})"},
             {Event::Leaves, otherConsole}}),
        with(
            "signals pass between the pages only while a console takes part", attached(),
            {{Event::Sends, customer, R"({"type":"signal","kind":"offer","sdp":"v=0\r\n"})"},
             {Event::Sends,
              console,
              R"({"type":"request","code":"000042"})",
              {{helper, R"({"type":"offer","techName":"Tom","customer":"Ann","code":"000042"})"},
               {console, R"({"type":"session","code":"000042","state":"asking","customer":"Ann"})"},
               {customer, R"({"type":"state","state":"asking","techName":"Tom"})"},
               {console,
                R"({"type":"visit-changed","visit":{"code":"000042","customer":"Ann","state":"asking"}})"}}},
             {Event::Sends,
              customer,
              R"({"type":"signal","kind":"offer","sdp":"v=0\r\ns=-\r\n","extra":1})",
              {{console, R"({"type":"signal","kind":"offer","sdp":"v=0\r\ns=-\r\n"})"}}},
             {Event::Sends, customer, R"({"type":"signal","kind":"answer","sdp":"v=0\r\n"})"},
             {Event::Sends, console, R"({"type":"signal","kind":"offer","sdp":"v=0\r\n"})"},
             {Event::Sends, console, R"({"type":"signal","kind":"answer","sdp":"v=0\n"})"},
             {Event::Sends,
              console,
              R"({"type":"signal","kind":"answer","sdp":"v=0\r\n"})",
              {{customer, R"({"type":"signal","kind":"answer","sdp":"v=0\r\n"})"}}},
             {Event::Sends,
              customer,
              R"({"type":"signal","kind":"candidate","candidate":"candidate:1","mid":"0","index":0})",
              {{console,
                R"({"type":"signal","kind":"candidate","candidate":"candidate:1","mid":"0","index":0})"}}},
             {Event::Sends,
              console,
              R"({"type":"signal","kind":"candidate","candidate":"candidate:2","mid":"0"})",
              {{customer,
                R"({"type":"signal","kind":"candidate","candidate":"candidate:2","mid":"0","index":null})"}}},
             {Event::Sends, helper, R"({"type":"signal","kind":"offer","sdp":"v=0\r\n"})"}}),
        with(
            "a console is told that the screen is already shared", attached(),
            {{Event::Sends, customer, R"({"type":"sharing","on":true})"},
             {Event::Sends,
              console,
              R"({"type":"request","code":"000042"})",
              {{helper, R"({"type":"offer","techName":"Tom","customer":"Ann","code":"000042"})"},
               {console, R"({"type":"session","code":"000042","state":"asking","customer":"Ann"})"},
               {console, R"({"type":"sharing","on":true})"},
               {customer, R"({"type":"state","state":"asking","techName":"Tom"})"},
               {console,
                R"({"type":"visit-changed","visit":{"code":"000042","customer":"Ann","state":"asking"}})"}}},
             {Event::Sends, customer, R"({"type":"sharing","on":true})"},
             {Event::Sends,
              customer,
              R"({"type":"sharing","on":false})",
              {{console, R"({"type":"sharing","on":false})"}}},
             {Event::Sends, customer, R"({"type":"sharing","on":"no"})"}}),
        with(
            "sharing, a new source, a new picture size or marker bind again; the end of sharing "
            "ends control",
            inControl(),
            {{Event::Sends,
              customer,
              R"({"type":"sharing","on":true})",
              {{console, R"({"type":"sharing","on":true})"},
               {helper, R"({"type":"bound","screen":{"width":1600,"height":1000}})"},
               {console,
                R"({"type":"session","code":"000042","state":"control","customer":"Ann","screen":{"width":1600,"height":1000},"platform":"linux"})"}}},
             {Event::Sends,
              customer,
              R"({"type":"screen","width":1600,"height":1000,"marker":1})",
              {{helper, R"({"type":"bound","screen":{"width":1600,"height":1000,"marker":1}})"},
               {console,
                R"({"type":"session","code":"000042","state":"control","customer":"Ann","screen":{"width":1600,"height":1000,"marker":1},"platform":"linux"})"}}},
             // Another source shared: the marker was the old picture's.
             {Event::Sends,
              customer,
              R"({"type":"sharing","on":true})",
              {{helper, R"({"type":"bound","screen":{"width":1600,"height":1000}})"},
               {console,
                R"({"type":"session","code":"000042","state":"control","customer":"Ann","screen":{"width":1600,"height":1000},"platform":"linux"})"}}},
             {Event::Sends, customer, R"({"type":"screen","width":1600,"height":1000})"},
             {Event::Sends,
              customer,
              R"({"type":"screen","width":1280,"height":800})",
              {{helper, R"({"type":"bound","screen":{"width":1280,"height":800}})"}, {console, R"({"type":"session","code":"000042","state":"control","customer":"Ann","screen":{"width":1280,"height":800},"platform":"linux"})"}}},
             {Event::Sends, customer, R"({"type":"screen","width":1280,"height":800})"},
             {Event::Sends, customer, R"({"type":"screen","width":0,"height":800})"},
             {Event::Sends,
              customer,
              R"({"type":"sharing","on":false})",
              {{helper, R"({"type":"unbound","reason":"customer-stopped-sharing"})"},
               {customer,
                R"({"type":"state","state":"ended","reason":"customer-stopped-sharing"})"},
               {console,
                R"({"type":"session","code":"000042","state":"ended","reason":"customer-stopped-sharing"})"},
               {console, removed}},
              {helper, customer}}}),
        with(
            "the customer stops control on the page", inControl(),
            {{Event::Sends,
              customer,
              R"({"type":"stop"})",
              {{helper, R"({"type":"unbound","reason":"customer-stopped"})"},
               {customer, R"({"type":"state","state":"ended","reason":"customer-stopped"})"},
               {console,
                R"({"type":"session","code":"000042","state":"ended","reason":"customer-stopped"})"},
               {console, removed}},
              {helper, customer}}}),
        with("the page's stop does nothing before control", asking(),
             {{Event::Sends, customer, R"({"type":"stop"})"}}),
        with(
            "the customer reloads the page", inControl(),
            {{Event::Sends,
              customer,
              R"({"type":"reloading"})",
              {{helper, R"({"type":"unbound","reason":"customer-reloaded"})"},
               {customer, R"({"type":"state","state":"ended","reason":"customer-reloaded"})"},
               {console,
                R"({"type":"session","code":"000042","state":"ended","reason":"customer-reloaded"})"},
               {console, removed}},
              {helper, customer}}}),
    };
}

// Each script gets a new fixture and with it its own visits, clock and supply of numbers. No
// script can influence another, and waiting takes no real time.
class VisitsTest : public ::testing::TestWithParam<Script> {
  protected:
    // The clock and the number source capture the fixture and look at now_ and numbers_ only when
    // called. Both are declared after visits_ and so are initialised after it. The bound passed to
    // the number source is ignored, because the supply is fixed.
    Visits visits_{expiry, AttemptLimits{}, [this] { return now_; },
                   [this](std::uint32_t) {
                       const std::uint32_t number = numbers_.front();
                       numbers_.pop_front();
                       return number;
                   }};
    // Starts at the clock's epoch and moves only in the Waits steps. All that counts is the
    // difference between two moments, so the starting value is of no importance.
    std::chrono::steady_clock::time_point now_;
    // No script lets more than one customer join, so the first draw, 42, gives the code 000042
    // used throughout. The others are spare.
    std::deque<std::uint32_t> numbers_{42, 42, 7};
};

TEST_P(VisitsTest, DeliversWhatEachEventAsks) {
    int index = 0;
    for (const Step& step : GetParam().steps) {
        // Steps are counted from 0 and include the shared opening. A script built on asking() has
        // nine steps before its own, so its first own step is reported as step 9.
        SCOPED_TRACE("step " + std::to_string(index++) + ": " + step.message);
        // Starts empty in each round. Helper joins return only a bool and leave it so, which means
        // that such a step can pass only with no deliveries and no closes expected.
        Outcome out;
        switch (step.event) {
            case Event::CustomerJoins: {
                std::optional<Outcome> joined = visits_.customerJoined(step.peer);
                // Without a visit there is nothing to dereference, and the rest of the script
                // would make no sense, so this stops the test.
                ASSERT_TRUE(joined.has_value());
                out = *joined;
                break;
            }
            case Event::ConsoleJoins:
                // A console joins with its technician's name as the message.
                out = visits_.consoleJoined(step.peer, QString::fromUtf8(step.message));
                break;
            case Event::HelperJoins:
                EXPECT_TRUE(visits_.helperJoined(step.peer, source(step.message)));
                break;
            case Event::HelperTurnedAway:
                EXPECT_FALSE(visits_.helperJoined(step.peer, source(step.message)));
                break;
            case Event::Sends:
                out = visits_.received(step.peer, object(step.message));
                break;
            case Event::Leaves:
                out = visits_.left(step.peer);
                break;
            case Event::Waits:
                // A Waits step has to carry a whole number of seconds as its message; std::stoi
                // throws on anything else.
                now_ += std::chrono::seconds(std::stoi(step.message));
                // Moving the clock alone ends nothing. Visits notices an expiry when expire() is
                // called.
                out = visits_.expire();
                break;
        }
        std::vector<Delivery> expected;
        // The literals are parsed here, so that both sides of the comparison hold JSON objects.
        for (const auto& [to, message] : step.expected) expected.push_back({to, object(message)});
        // A mismatch does not stop the script, so one run shows all steps that differ. Later ones
        // may only follow from the first, which is the one to look at.
        EXPECT_EQ(out.deliveries, expected);
        EXPECT_EQ(out.closes, step.closes);
    }
}

INSTANTIATE_TEST_SUITE_P(Scripts, VisitsTest, ::testing::ValuesIn(scripts()),
                         [](const ::testing::TestParamInfo<Script>& param) {
                             // GoogleTest accepts only letters, digits and underscores here and
                             // wants each name once, so "the helper stops" becomes
                             // "thehelperstops". Two scripts whose names differ only in spaces or
                             // punctuation would clash.
                             std::string name;
                             for (const char* c = param.param.name; *c != '\0'; ++c) {
                                 // std::isalnum is undefined for negative values, which a plain
                                 // char can have, hence the cast.
                                 if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
                             }
                             return name;
                         });

// What each step's outcome says of control, the steps run on a fresh set of visits.
struct ControlSeen {
    // Both lists gather the entries of all steps in order, so a report made twice shows as a
    // second entry.
    std::vector<ControlBegan> began;
    std::vector<QString> ended;
};

// Plays steps as VisitsTest does but checks neither deliveries nor closes; it only gathers what
// the outcomes say of control. `now` must be the variable that the clock given to `visits` reads,
// or the Waits steps have no effect. Calls can follow one another on the same visits, which lets a
// test look at the start and the ending apart.
ControlSeen runSteps(Visits& visits, std::chrono::steady_clock::time_point& now,
                     const std::vector<Step>& steps) {
    ControlSeen seen;
    for (const Step& step : steps) {
        Outcome out;
        switch (step.event) {
            case Event::CustomerJoins:
                // Dereferenced without a check, so the steps must let a customer join only while a
                // number is free. The scripts used here open a single visit.
                out = *visits.customerJoined(step.peer);
                break;
            case Event::ConsoleJoins:
                out = visits.consoleJoined(step.peer, QString::fromUtf8(step.message));
                break;
            case Event::HelperJoins:
            // The answer of helperJoined is not looked at here, so both events come to the same.
            case Event::HelperTurnedAway:
                visits.helperJoined(step.peer, source(step.message));
                break;
            case Event::Sends:
                out = visits.received(step.peer, object(step.message));
                break;
            case Event::Leaves:
                out = visits.left(step.peer);
                break;
            case Event::Waits:
                now += std::chrono::seconds(std::stoi(step.message));
                out = visits.expire();
                break;
        }
        seen.began.insert(seen.began.end(), out.controlBegan.begin(), out.controlBegan.end());
        seen.ended.insert(seen.ended.end(), out.controlEnded.begin(), out.controlEnded.end());
    }
    return seen;
}

// Whatever ends control says so once, so that what was set up for it can be undone in one
// place; a visit that ends before control says nothing.
TEST(Visits, ReportsWhenControlBeginsAndEveryWayItEnds) {
    // `start` and `ending` are run one after the other but gathered apart: control may begin only
    // in the first and end only in the second.
    struct Case {
        const char* name;
        std::vector<Step> start;
        std::vector<Step> ending;
        // Whether `start` reaches control, and so whether one beginning and one end are expected,
        // or neither.
        bool controlled;
    };
    // The cases cover each of the three peers stopping or leaving, the reload, the end of sharing
    // and the expiry, for which 61 seconds are just past the limit of 60. The last two end a visit
    // that is still asking, so they must report nothing.
    const Case cases[] = {
        {"the technician stops", inControl(), {{Event::Sends, console, R"({"type":"stop"})"}},
         true},
        {"the helper stops", inControl(), {{Event::Sends, helper, R"({"type":"stop"})"}}, true},
        {"the customer stops", inControl(), {{Event::Sends, customer, R"({"type":"stop"})"}},
         true},
        {"the customer reloads", inControl(),
         {{Event::Sends, customer, R"({"type":"reloading"})"}}, true},
        {"the customer stops sharing", inControl(),
         {{Event::Sends, customer, R"({"type":"sharing","on":true})"},
          {Event::Sends, customer, R"({"type":"sharing","on":false})"}},
         true},
        {"the customer leaves", inControl(), {{Event::Leaves, customer}}, true},
        {"the helper leaves", inControl(), {{Event::Leaves, helper}}, true},
        {"the console leaves", inControl(), {{Event::Leaves, console}}, true},
        {"the visit expires", inControl(), {{Event::Waits, 0, "61"}}, true},
        {"the helper declines", asking(), {{Event::Sends, helper, R"({"type":"decline"})"}},
         false},
        {"the console leaves while asking", asking(), {{Event::Leaves, console}}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::chrono::steady_clock::time_point now;
        // The clock reads the local `now`, which runSteps moves. The constant 42 is enough because
        // each case opens one visit, whose code is then 000042.
        Visits visits(
            expiry, AttemptLimits{}, [&] { return now; }, [](std::uint32_t) { return 42U; });
        const ControlSeen started = runSteps(visits, now, c.start);
        const ControlSeen ended = runSteps(visits, now, c.ending);
        // A beginning names the visit, the console and the helper, in that order; an end names
        // only the visit.
        const std::vector<ControlBegan> began{{"000042", console, helper}};
        EXPECT_EQ(started.began, c.controlled ? began : std::vector<ControlBegan>{});
        // The start alone must not report an end, and the ending must not report a second
        // beginning, even where it binds again: the sharing case turns sharing on first, which
        // sends the helper a new bound message.
        EXPECT_TRUE(started.ended.empty());
        EXPECT_TRUE(ended.began.empty());
        EXPECT_EQ(ended.ended,
                  c.controlled ? std::vector<QString>{"000042"} : std::vector<QString>{});
    }
}

// Input that reached the helper another way keeps a controlled visit active as input here
// does; before control it counts for nothing, as input here would.
TEST(Visits, KeepsAControlledVisitActiveForInputTakenElsewhere) {
    for (const bool controlled : {false, true}) {
        SCOPED_TRACE(controlled);
        std::chrono::steady_clock::time_point now;
        Visits visits(
            expiry, AttemptLimits{}, [&] { return now; }, [](std::uint32_t) { return 42U; });
        // The steps take no time on this clock, so the last activity of both visits is at 0
        // seconds.
        runSteps(visits, now, controlled ? inControl() : asking());
        now += std::chrono::seconds(59);
        // The call names the console and not the visit; the visit is the one that the console
        // takes part in.
        visits.inputTaken(console);
        now += std::chrono::seconds(1);
        visits.expire();
        // At 60 seconds the controlled visit was last active at 59 and stays open. The one still
        // asking has been silent since 0, because its input did not count, and is closed.
        EXPECT_EQ(visits.isOpen("000042"), controlled);
        // Now it is 119 seconds, exactly 60 after the input, so the controlled visit goes too.
        // Input puts the expiry off but does not lift it. The other visit is closed already.
        now += std::chrono::seconds(59);
        visits.expire();
        EXPECT_FALSE(visits.isOpen("000042"));
    }
}

// The audit records of one visit, step by step, with control lasting a known time.
TEST(Visits, RecordsEachStepForTheAuditWithTheLengthOfControl) {
    std::chrono::steady_clock::time_point now;
    Visits visits(
        expiry, AttemptLimits{}, [&] { return now; }, [](std::uint32_t) { return 42u; });
    // Puts a record on one line as event, customer, account and reason, with the seconds added
    // only when there are any. Empty fields keep their spaces, so a visit opened without account
    // or reason ends in two spaces: "visit-opened Customer  ".
    const auto records = [](const Outcome& out) {
        std::vector<std::string> events;
        for (const AuditRecord& r : out.records) {
            EXPECT_EQ(r.visit, "000042");
            events.push_back(
                (r.event + u' ' + r.customer + u' ' + r.account + u' ' + r.reason).toStdString() +
                (r.seconds ? " " + std::to_string(*r.seconds) : ""));
        }
        return events;
    };
    using Events = std::vector<std::string>;
    EXPECT_EQ(records(*visits.customerJoined(customer)), Events{"visit-opened Customer  "});
    visits.received(customer, object(R"({"type":"name","name":"Ann"})"));
    // The third argument is the account, which the records carry, while "Tom" is the name shown to
    // the others. A console that merely joins belongs to no visit and leaves no record.
    EXPECT_TRUE(visits.consoleJoined(console, "Tom", "tom").records.empty());
    ASSERT_TRUE(visits.helperJoined(helper, source("")));
    visits.received(helper, object(R"({"type":"hello","platform":"linux","version":"0.1.0"})"));
    // The account is still empty here, since no console has asked for the visit yet.
    EXPECT_EQ(records(visits.received(helper, object(R"({"type":"code","code":"000042"})"))),
              Events{"helper-attached Ann  "});
    EXPECT_EQ(records(visits.received(console, object(R"({"type":"request","code":"000042"})"))),
              Events{"control-requested Ann tom "});
    // One message, two records: the customer's side allowed the request, and control began. Their
    // order is checked as well.
    EXPECT_EQ(records(visits.received(helper, object(R"({"type":"bind"})"))),
              (Events{"allowed Ann tom ", "control-started Ann tom "}));
    // This is longer than the expiry, but the visit stays open because nothing calls expire()
    // here.
    now += std::chrono::seconds(90);
    // Only the end of control carries a length, the 90 seconds since the bind; std::to_string
    // writes it with six decimals. The record of the closed visit follows with the same reason and
    // account.
    EXPECT_EQ(records(visits.received(console, object(R"({"type":"stop"})"))),
              (Events{"control-ended Ann tom tech-stopped 90.000000",
                      "visit-closed Ann tom tech-stopped"}));
}

TEST(Visits, GivesEachOpenVisitItsOwnNumber) {
    // The first visit takes 42. The second draws 42 twice, finds it in use each time and settles
    // on 999999, the highest number there is.
    std::deque<std::uint32_t> numbers{42, 42, 42, 999999};
    Visits visits(
        expiry, AttemptLimits{}, [] { return std::chrono::steady_clock::time_point(); },
        [&](std::uint32_t count) {
            // The bound is exclusive: a million values, 0 to 999999, fill six digits.
            EXPECT_EQ(count, 1000000u);
            const std::uint32_t number = numbers.front();
            numbers.pop_front();
            return number;
        });
    const std::optional<Outcome> first = visits.customerJoined(customer);
    // Here otherConsole is just an id that is not in use yet; customerJoined makes it a customer.
    const std::optional<Outcome> second = visits.customerJoined(otherConsole);
    ASSERT_TRUE(first && second);
    // The message with the number comes first in a customer's deliveries, so front() is enough. It
    // also shows the padding of 42 to six digits.
    EXPECT_EQ(first->deliveries.front().message, object(R"({"type":"visit","code":"000042"})"));
    EXPECT_EQ(second->deliveries.front().message, object(R"({"type":"visit","code":"999999"})"));
}

// A number reserved by the instances together opens the visit, unless a visit here has it.
TEST(Visits, OpensAVisitUnderANumberReservedElsewhereOnlyWhenItIsFree) {
    Visits visits(
        expiry, AttemptLimits{}, [] { return std::chrono::steady_clock::time_point(); },
        [](std::uint32_t) { return 7U; });
    // With a number given, the source of numbers is not used for the code: it would have produced
    // 000007.
    const std::optional<Outcome> opened = visits.customerJoined(customer, "123456");
    ASSERT_TRUE(opened);
    EXPECT_EQ(opened->deliveries.front().message, object(R"({"type":"visit","code":"123456"})"));
    EXPECT_TRUE(visits.isOpen("123456"));
    // A number that is taken gives no visit at all. The next line shows that none was opened under
    // a drawn number instead, so the caller has to come back with another.
    EXPECT_FALSE(visits.customerJoined(otherConsole, "123456"));
    EXPECT_FALSE(visits.isOpen("000007"));
    // freshCode() gives a number in the usual form without opening a visit under it.
    EXPECT_EQ(visits.freshCode(), "000007");
}

// Wrong numbers are reported for the other instances, and theirs count here as this one's own.
TEST(Visits, CountsWrongNumbersHeardElsewhereAndReportsItsOwn) {
    AttemptLimits limits;
    // Two failures are enough to hold the address, so one from here and one from elsewhere reach
    // the limit together, while either alone would not.
    limits.freeFailures = 2;
    Visits visits(
        expiry, limits, [] { return std::chrono::steady_clock::time_point(); },
        [](std::uint32_t) { return 42U; });
    ASSERT_TRUE(visits.customerJoined(customer));
    ASSERT_TRUE(visits.helperJoined(helper, source("")));
    visits.received(helper, object(hello));
    const Outcome wrongOnce = visits.received(helper, object(R"({"type":"code","code":"000041"})"));
    // The outcome names the address and not the peer or the number tried, which is all that
    // another instance needs to count the failure.
    EXPECT_EQ(wrongOnce.failures, std::vector<QString>{source("")});
    // Takes the same address string that `failures` reports, so one instance's report can be fed
    // to another as it is.
    visits.failedElsewhere(source(""));
    // The number is right, so only the count for the address can be what holds the helper back.
    const Outcome held = visits.received(helper, object(R"({"type":"code","code":"000042"})"));
    ASSERT_EQ(held.deliveries.size(), 1U);
    EXPECT_EQ(held.deliveries.front().message, object(limited));
    // An attempt that is held back is not tried and thus not reported as a failure; otherwise
    // waiting helpers would drive the count up on every instance.
    EXPECT_TRUE(held.failures.empty());
}

// Other instances' consoles follow every change of the list once it is shared, even while no
// console of this instance listens; unshared, nothing is built for them.
TEST(Visits, PutsEachListChangeInTheOutcomeOnlyWhenTheListIsShared) {
    for (const bool shared : {false, true}) {
        SCOPED_TRACE(shared);
        Visits visits(
            expiry, AttemptLimits{}, [] { return std::chrono::steady_clock::time_point(); },
            [](std::uint32_t) { return 42U; });
        // Called before the first visit opens, so that its opening is already among the changes.
        if (shared) visits.shareListChanges();
        const std::optional<Outcome> opened = visits.customerJoined(customer);
        ASSERT_TRUE(opened);
        // The customer leaving ends the visit, which gives the list its second change. No console
        // joins in this test, so the changes cannot depend on one listening.
        const Outcome ended = visits.left(customer);
        if (!shared) {
            EXPECT_TRUE(opened->listChanges.empty());
            EXPECT_TRUE(ended.listChanges.empty());
            continue;
        }
        // One entry for each change, in the form that a local console would receive, so it can be
        // passed on to consoles elsewhere without being built again.
        ASSERT_EQ(opened->listChanges.size(), 1U);
        EXPECT_EQ(opened->listChanges.front().value(u"type"), "visit-changed");
        EXPECT_EQ(opened->listChanges.front().value(u"visit").toObject().value(u"code"), "000042");
        ASSERT_EQ(ended.listChanges.size(), 1U);
        EXPECT_EQ(ended.listChanges.front(), object(R"({"type":"visit-removed","code":"000042"})"));
    }
}

}  // namespace
}  // namespace vornik::service
