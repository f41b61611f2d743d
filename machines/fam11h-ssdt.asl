/*
 * SSDT of the family-11h machine: the _PSS package of each processor.
 * Control and status are the P-state number. Readers take the n-th package for processor n.
 * Compile with -oi: every integer keeps its prefix, as firmware of the time wrote them.
 */
DefinitionBlock ("", "SSDT", 1, "QVRSIM", "TLQNPSS", 0x00000001)
{
    External (\_PR.P000, ProcessorObj)
    External (\_PR.P001, ProcessorObj)

    Scope (\_PR.P000)
    {
        Name (_PSS, Package (0x03)
        {
            Package (0x06) { 0x00000898, 0x000088B8, 0x00000064, 0x00000007, 0x00000000, 0x00000000 },
            Package (0x06) { 0x0000044C, 0x00002FA8, 0x00000064, 0x00000007, 0x00000001, 0x00000001 },
            Package (0x06) { 0x00000226, 0x0000125C, 0x00000064, 0x00000007, 0x00000002, 0x00000002 }
        })
    }

    Scope (\_PR.P001)
    {
        Name (_PSS, Package (0x03)
        {
            Package (0x06) { 0x00000898, 0x000088B8, 0x00000064, 0x00000007, 0x00000000, 0x00000000 },
            Package (0x06) { 0x0000044C, 0x00002FA8, 0x00000064, 0x00000007, 0x00000001, 0x00000001 },
            Package (0x06) { 0x00000226, 0x0000125C, 0x00000064, 0x00000007, 0x00000002, 0x00000002 }
        })
    }
}
