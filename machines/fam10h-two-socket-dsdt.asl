/*
 * DSDT of the family-10h-two-socket machine: family 10h model 2, two sockets of four cores.
 * The processor objects; their performance states live in the SSDTs.
 * Compile with -oi: every integer keeps its prefix, as firmware of the time wrote them.
 */
DefinitionBlock ("", "DSDT", 2, "QVRSIM", "TELQUIN", 0x00000001)
{
    Scope (\_PR)
    {
        Processor (P000, 0x00, 0x00000810, 0x06) {}
        Processor (P001, 0x01, 0x00000810, 0x06) {}
        Processor (P002, 0x02, 0x00000810, 0x06) {}
        Processor (P003, 0x03, 0x00000810, 0x06) {}
        Processor (P004, 0x04, 0x00000810, 0x06) {}
        Processor (P005, 0x05, 0x00000810, 0x06) {}
        Processor (P006, 0x06, 0x00000810, 0x06) {}
        Processor (P007, 0x07, 0x00000810, 0x06) {}
    }

    Scope (\_SB)
    {
        Device (PCI0)
        {
            Name (_HID, EisaId ("PNP0A08"))
            Name (_CID, EisaId ("PNP0A03"))
            Name (_UID, 0x00)
            Name (_BBN, 0x00)
        }
    }

    Name (_S5, Package (0x04) { 0x05, 0x05, 0x00, 0x00 })
}
