#pragma once
// The 32 routines scripts reach the game through, registered by their declaration texts.
#include "script/ScriptEngine.h"

#include <array>

namespace vandrel {

class Bot;

// The declarations exactly as the engine receives them, in the order of registration (four
// begin with a blank; iskey has no closing semicolon).
inline constexpr std::array<const char*, 32> HostRoutineDeclarations = {
    "procedure cleartarget;",
    "procedure packet(packetbuffer:array of byte; len:integer);",
    "procedure say(s:string);",
    "procedure wait(ms:integer);",
    "procedure alarm;",
    "function gethp:integer;",
    "function getmaxhp:integer;",
    "function getmp:integer;",
    "function getmaxmp:integer;",
    "function getcap:integer;",
    " function getlabel:string;",
    " procedure setlabel(s:string);",
    " function gettargetblpos:integer;",
    " function gettargetid:integer;",
    "procedure jump(i:integer);",
    "function playerx:integer;",
    "function playery:integer;",
    "function playerz:integer;",
    "function targetx:integer;",
    "function targety:integer;",
    "function targetz:integer;",
    "procedure gettarpos;",
    "procedure logout;",
    "function memreadinteger(adr:integer):integer;",
    "function memreadstring(adr:integer):string;",
    "procedure memwriteinteger(adr,value,size:integer);",
    "procedure memwritestring(adr:integer;value:string;size:integer);",
    "function LongToByte(ii,aa:integer):integer;",
    "procedure usewith(itemid,x,y,z:integer);",
    "procedure moveslot(f,t,id,c:integer);",
    "function iskey(code:byte):boolean",
    "procedure useitem(itemid:integer);",
};

// Registers the 32 routines with the engine, each bound to its operation on the bot
// (the engine's compile event).
void RegisterHostRoutines(script::ScriptEngine& engine, Bot& bot);

} // namespace vandrel
