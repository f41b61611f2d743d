/*
 * DSDT of the family-10h-numbering machine: family 10h, one socket of four cores with APIC IDs 4 to 7 and processor 0 outside the affinity mask.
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
