/*
 * DSDT of the family-10h-multi-node machine: family 10h model 9, two packages of two six-core nodes.
 * The processor objects; their performance states live in the SSDT.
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
        Processor (P008, 0x08, 0x00000810, 0x06) {}
        Processor (P009, 0x09, 0x00000810, 0x06) {}
        Processor (P010, 0x0A, 0x00000810, 0x06) {}
        Processor (P011, 0x0B, 0x00000810, 0x06) {}
        Processor (P012, 0x0C, 0x00000810, 0x06) {}
        Processor (P013, 0x0D, 0x00000810, 0x06) {}
        Processor (P014, 0x0E, 0x00000810, 0x06) {}
        Processor (P015, 0x0F, 0x00000810, 0x06) {}
        Processor (P016, 0x10, 0x00000810, 0x06) {}
        Processor (P017, 0x11, 0x00000810, 0x06) {}
        Processor (P018, 0x12, 0x00000810, 0x06) {}
        Processor (P019, 0x13, 0x00000810, 0x06) {}
        Processor (P020, 0x14, 0x00000810, 0x06) {}
        Processor (P021, 0x15, 0x00000810, 0x06) {}
        Processor (P022, 0x16, 0x00000810, 0x06) {}
        Processor (P023, 0x17, 0x00000810, 0x06) {}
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
