/*
 * DSDT of the default simulated machine: one socket with four family 10h cores.
 * The processor objects are devices; their performance states live in the SSDT.
 */
DefinitionBlock ("", "DSDT", 2, "QVRSIM", "TELQUIN", 0x00000001)
{
    Scope (\_SB)
    {
        Device (PCI0)
        {
            Name (_HID, EisaId ("PNP0A08"))
            Name (_CID, EisaId ("PNP0A03"))
            Name (_UID, 0x00)
            Name (_BBN, 0x00)
        }

        Device (C000) { Name (_HID, "ACPI0007") Name (_UID, 0x00) }
        Device (C001) { Name (_HID, "ACPI0007") Name (_UID, 0x01) }
        Device (C002) { Name (_HID, "ACPI0007") Name (_UID, 0x02) }
        Device (C003) { Name (_HID, "ACPI0007") Name (_UID, 0x03) }
    }

    Name (_S5, Package (0x04) { 0x05, 0x05, 0x00, 0x00 })
}
