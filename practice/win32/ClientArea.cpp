// The area that lies at the client's addresses. The program is linked at the client's image
// base with this section first (client-area.ld), so its image owns the client's ranges as the
// client's own data does, and nothing else can take them before main() runs. The section is
// marked uninitialised ("b"): the file holds no zeros for it.
static_assert(sizeof(void*) == 4, "the practice client is a 32-bit program");

asm(".section .bss.client,\"bw\"\n"
    "\t.balign 4096\n"
    "\t.globl _vandrelClientArea\n"
    "_vandrelClientArea:\n"
    "\t.space 0x400000\n"
    "\t.text\n");
