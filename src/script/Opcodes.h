#pragma once
// Every instruction of the machine, one line each: its name, what its operands are and what
// it does. The Op enum and the disassembler's tables are made from this list.
//
// Operands a, b, c (16 bits) and d (32 bits), written in the second column in that order:
//   r  a register (a cell of the frame)         u  an unsigned number (count, field, slot)
//   i  a signed 16-bit constant                 k  a signed 32-bit constant
//   j  a jump target (an instruction index)     g  a global (a cell of the main frame)
//   n  an entry of the number constants         s  an entry of the string constants
//   t  a block type                             f  a routine   h  a host routine
//   b  a built-in routine                       -  unused
// R[x] is register x, G[x] global x. A name's suffix says what it works on:
//   S  a string or dynamic array, shared by reference count (copying shares it)
//   V  a static array or record, a value (copying copies it)
//   K  a constant operand instead of a register     L  64-bit integers
//   F  reals (doubles)                              G  a global
//   R  through a reference pair (the address of a cell, then the object owning it)
// Without a suffix an instruction works on plain cells: 32-bit integers wrap, ordinals,
// booleans and sets (bit masks).
#define VANDREL_OPCODES(X)                                                                         \
  /* moves and constants */                                                                        \
  X(Mov, "rr--", "R[a] := R[b]")                                                                   \
  X(MovS, "rr--", "R[a] := R[b], sharing the object")                                              \
  X(MovV, "rr--", "R[a] := a copy of the block R[b]")                                              \
  X(LoadI, "r--k", "R[a] := d")                                                                    \
  X(LoadK, "r--n", "R[a] := number d")                                                             \
  X(LoadS, "r--s", "R[a] := string d (the empty string when d < 0)")                               \
  X(GetG, "r--g", "R[a] := G[d]")                                                                  \
  X(GetGS, "r--g", "R[a] := G[d], sharing the object")                                             \
  X(SetG, "r--g", "G[d] := R[a]")                                                                  \
  X(SetGS, "r--g", "G[d] := R[a], sharing the object")                                             \
  X(SetGV, "r--g", "G[d] := a copy of the block R[a]")                                             \
  X(NewV, "r--t", "R[a] := a new block of type d, its elements built")                             \
  /* integers: 32-bit wrap, L 64-bit */                                                            \
  X(Add, "rrr-", "R[a] := R[b] + R[c]")                                                            \
  X(Sub, "rrr-", "R[a] := R[b] - R[c]")                                                            \
  X(Mul, "rrr-", "R[a] := R[b] * R[c]")                                                            \
  X(Div, "rrr-", "R[a] := R[b] div R[c]; division by zero fails")                                  \
  X(Mod, "rrr-", "R[a] := R[b] mod R[c]; division by zero fails")                                  \
  X(Shl, "rrr-", "R[a] := R[b] shl (R[c] and 31)")                                                 \
  X(Shr, "rrr-", "R[a] := R[b] shr (R[c] and 31), unsigned")                                       \
  X(Neg, "rr--", "R[a] := -R[b]")                                                                  \
  X(AddK, "rr-k", "R[a] := R[b] + d")                                                              \
  X(MulK, "rr-k", "R[a] := R[b] * d")                                                              \
  X(AndK, "rr-k", "R[a] := R[b] and d")                                                            \
  X(OrK, "rr-k", "R[a] := R[b] or d")                                                              \
  X(XorK, "rr-k", "R[a] := R[b] xor d")                                                            \
  X(ShlK, "rr-k", "R[a] := R[b] shl (d and 31)")                                                   \
  X(ShrK, "rr-k", "R[a] := R[b] shr (d and 31), unsigned")                                         \
  X(AddL, "rrr-", "R[a] := R[b] + R[c]")                                                           \
  X(SubL, "rrr-", "R[a] := R[b] - R[c]")                                                           \
  X(MulL, "rrr-", "R[a] := R[b] * R[c]")                                                           \
  X(DivL, "rrr-", "R[a] := R[b] div R[c]; division by zero fails")                                 \
  X(ModL, "rrr-", "R[a] := R[b] mod R[c]; division by zero fails")                                 \
  X(ShlL, "rrr-", "R[a] := R[b] shl (R[c] and 63)")                                                \
  X(ShrL, "rrr-", "R[a] := R[b] shr (R[c] and 63), unsigned")                                      \
  X(NegL, "rr--", "R[a] := -R[b]")                                                                 \
  /* bits of any width, booleans, sets */                                                          \
  X(And, "rrr-", "R[a] := R[b] and R[c]")                                                          \
  X(Or, "rrr-", "R[a] := R[b] or R[c]")                                                            \
  X(Xor, "rrr-", "R[a] := R[b] xor R[c]")                                                          \
  X(Not, "rr--", "R[a] := not R[b], every bit")                                                    \
  X(AndNot, "rrr-", "R[a] := R[b] and not R[c] (set difference)")                                  \
  X(NotB, "rr--", "R[a] := not R[b], a boolean")                                                   \
  X(Trunc32, "rr--", "R[a] := R[b] kept to a signed 32-bit value")                                 \
  X(TruncU32, "rr--", "R[a] := R[b] kept to an unsigned 32-bit value")                             \
  X(Trunc16, "rr--", "R[a] := R[b] kept to a signed 16-bit value")                                 \
  X(TruncU16, "rr--", "R[a] := R[b] kept to an unsigned 16-bit value")                             \
  X(Trunc8, "rr--", "R[a] := R[b] kept to a signed 8-bit value")                                   \
  X(TruncU8, "rr--", "R[a] := R[b] kept to an unsigned 8-bit value")                               \
  /* reals */                                                                                      \
  X(AddF, "rrr-", "R[a] := R[b] + R[c]")                                                           \
  X(SubF, "rrr-", "R[a] := R[b] - R[c]")                                                           \
  X(MulF, "rrr-", "R[a] := R[b] * R[c]")                                                           \
  X(DivF, "rrr-", "R[a] := R[b] / R[c]; division by zero fails")                                   \
  X(NegF, "rr--", "R[a] := -R[b]")                                                                 \
  X(IntToF, "rr--", "R[a] := the integer R[b] as a real")                                          \
  /* comparisons into a boolean (Gt and Ge are Lt and Le with the operands swapped) */             \
  X(Eq, "rrr-", "R[a] := R[b] = R[c]")                                                             \
  X(Ne, "rrr-", "R[a] := R[b] <> R[c]")                                                            \
  X(Lt, "rrr-", "R[a] := R[b] < R[c]")                                                             \
  X(Le, "rrr-", "R[a] := R[b] <= R[c]")                                                            \
  X(EqF, "rrr-", "R[a] := R[b] = R[c]")                                                            \
  X(NeF, "rrr-", "R[a] := R[b] <> R[c]")                                                           \
  X(LtF, "rrr-", "R[a] := R[b] < R[c]")                                                            \
  X(LeF, "rrr-", "R[a] := R[b] <= R[c]")                                                           \
  X(EqS, "rrr-", "R[a] := R[b] = R[c]")                                                            \
  X(NeS, "rrr-", "R[a] := R[b] <> R[c]")                                                           \
  X(LtS, "rrr-", "R[a] := R[b] < R[c]")                                                            \
  X(LeS, "rrr-", "R[a] := R[b] <= R[c]")                                                           \
  X(SubsetOf, "rrr-", "R[a] := the set R[b] <= the set R[c]")                                      \
  /* jumps; a backward one charges the instructions it repeats against the budget */               \
  X(Jmp, "---j", "go to d")                                                                        \
  X(JT, "r--j", "go to d when R[a]")                                                               \
  X(JF, "r--j", "go to d unless R[a]")                                                             \
  X(JEq, "rr-j", "go to d when R[a] = R[b]")                                                       \
  X(JNe, "rr-j", "go to d when R[a] <> R[b]")                                                      \
  X(JLt, "rr-j", "go to d when R[a] < R[b]")                                                       \
  X(JLe, "rr-j", "go to d when R[a] <= R[b]")                                                      \
  X(JEqK, "ri-j", "go to d when R[a] = b")                                                         \
  X(JNeK, "ri-j", "go to d when R[a] <> b")                                                        \
  X(JLtK, "ri-j", "go to d when R[a] < b")                                                         \
  X(JLeK, "ri-j", "go to d when R[a] <= b")                                                        \
  X(JGtK, "ri-j", "go to d when R[a] > b")                                                         \
  X(JGeK, "ri-j", "go to d when R[a] >= b")                                                        \
  X(ForLoop, "rr-j", "when R[a] < R[b]: R[a] := R[a] + 1, go to d")                                \
  X(ForLoopDown, "rr-j", "when R[a] > R[b]: R[a] := R[a] - 1, go to d")                            \
  /* strings */                                                                                    \
  X(Concat, "rrr-", "R[a] := R[b] + R[c]")                                                         \
  X(Append, "rr--", "R[a] := R[a] + R[b], in place when R[a] is not shared")                       \
  X(ChrStr, "rr--", "R[a] := the character R[b] as a string")                                      \
  X(GetChar, "rrr-", "R[a] := R[b][R[c]]; an index out of range fails")                            \
  X(StrLen, "rr--", "R[a] := Length(R[b])")                                                        \
  X(IntToStr, "rr--", "R[a] := IntToStr(R[b])")                                                    \
  /* arrays and records */                                                                         \
  X(ArrLen, "rr--", "R[a] := Length(R[b])")                                                        \
  X(GetE, "rrr-", "R[a] := R[b][R[c]]")                                                            \
  X(GetES, "rrr-", "R[a] := R[b][R[c]], sharing the object")                                       \
  X(GetF, "rru-", "R[a] := field c of R[b]")                                                       \
  X(GetFS, "rru-", "R[a] := field c of R[b], sharing the object")                                  \
  X(SetE, "rrr-", "R[a][R[b]] := R[c]")                                                            \
  X(SetES, "rrr-", "R[a][R[b]] := R[c], sharing the object")                                       \
  X(SetEV, "rrr-", "R[a][R[b]] := a copy of the block R[c]")                                       \
  X(SetEK, "rur-", "R[a][b] := R[c]")                                                              \
  X(SetEKS, "rur-", "R[a][b] := R[c], sharing the object")                                         \
  X(SetEKV, "rur-", "R[a][b] := a copy of the block R[c]")                                         \
  X(SetF, "rur-", "field b of R[a] := R[c]")                                                       \
  X(SetFS, "rur-", "field b of R[a] := R[c], sharing the object")                                  \
  X(SetFV, "rur-", "field b of R[a] := a copy of the block R[c]")                                  \
  X(NewArr, "ru-t", "R[a] := a new dynamic array of type d with b elements")                       \
  X(CopyArr, "rr-t", "R[a] := a dynamic array of type d with copies of R[b]'s elements")           \
  X(CopyBack, "rr--", "copies the elements of R[b] back into the block R[a]")                      \
  /* references: a pair of registers, the address of a cell and the object holding it */           \
  X(MkRef, "rr--", "R[a] := the address of R[b]")                                                  \
  X(MkRefG, "r--g", "R[a] := the address of G[d]")                                                 \
  X(ElemRef, "rrr-", "R[a] := the address of element R[c] of the array R[b] refers to")            \
  X(FieldRef, "rru-", "R[a] := the address of field c of the record R[b] refers to")               \
  X(CopyRef, "rr--", "R[a] := the reference R[b]")                                                 \
  X(LoadR, "rr--", "R[a] := the cell R[b] refers to")                                              \
  X(LoadRS, "rr--", "R[a] := the cell R[b] refers to, sharing the object")                         \
  X(StoreR, "rr--", "the cell R[a] refers to := R[b]")                                             \
  X(StoreRS, "rr--", "the cell R[a] refers to := R[b], sharing the object")                        \
  X(StoreRV, "rr--", "the cell R[a] refers to := a copy of the block R[b]")                        \
  X(SetCharR, "rrr-", "character R[b] of the string R[a] refers to := R[c]")                       \
  /* sets (64-bit masks) */                                                                        \
  X(SetBit, "rr--", "R[a] := R[a] + [R[b]]; an element outside 0..63 fails")                       \
  X(SetRange, "rrr-", "R[a] := R[a] + [R[b]..R[c]]")                                               \
  X(InSet, "rrr-", "R[a] := R[b] in R[c]")                                                         \
  /* calls: arguments go to the outgoing cells past the frame */                                   \
  X(Arg, "ur--", "outgoing cell a := R[b]")                                                        \
  X(ArgS, "ur--", "outgoing cell a := R[b], sharing the object")                                   \
  X(ArgV, "ur--", "outgoing cell a := a copy of the block R[b]")                                   \
  X(Call, "r--f", "R[a] := the result of routine d")                                               \
  X(CallHost, "r--h", "R[a] := the result of host routine d")                                      \
  X(Builtin, "ruub", "R[a] := built-in d of b arguments (c: its extra operand)")                   \
  X(Ret, "----", "back to the caller, the frame's objects released")                               \
  X(Halt, "----", "the end of the main block")                                                     \
  /* exceptions */                                                                                 \
  X(Try, "-urj", "a handler at d (a finally block when b), R[c] its pending exit")                 \
  X(EndTry, "----", "the innermost handler ends")                                                  \
  X(EndFinally, "--r-", "after a finally block: raise again or go on where R[c] says")             \
  X(Raise, "r---", "raise an exception with the message R[a]")                                     \
  X(Reraise, "----", "raise the exception being handled again")                                    \
  X(EndExcept, "----", "the handling of the innermost exception ends")
