/*
 * SSDT of the family-10h-numbering machine: the _PSS package of each processor.
 * Control and status are the P-state number. Readers take the n-th package for processor n.
 * Compile with -oi: every integer keeps its prefix, as firmware of the time wrote them.
 */
DefinitionBlock ("", "SSDT", 1, "QVRSIM", "TLQNPSS", 0x00000001)
{
    External (\_PR.P000, ProcessorObj)
    External (\_PR.P001, ProcessorObj)
    External (\_PR.P002, ProcessorObj)
    External (\_PR.P003, ProcessorObj)

    Scope (\_PR.P000)
    {
        Name (_PSS, Package (0x04)
        {
            Package (0x06) { 0x00000BB8, 0x0001E848, 0x00000064, 0x00000007, 0x00000000, 0x00000000 },
            Package (0x06) { 0x000008FC, 0x00014A14, 0x00000064, 0x00000007, 0x00000001, 0x00000001 },
            Package (0x06) { 0x00000708, 0x0000E1C8, 0x00000064, 0x00000007, 0x00000002, 0x00000002 },
            Package (0x06) { 0x00000320, 0x0000526C, 0x00000064, 0x00000007, 0x00000003, 0x00000003 }
        })
    }

    Scope (\_PR.P001)
    {
        Name (_PSS, Package (0x04)
        {
            Package (0x06) { 0x00000BB8, 0x0001E848, 0x00000064, 0x00000007, 0x00000000, 0x00000000 },
            Package (0x06) { 0x000008FC, 0x00014A14, 0x00000064, 0x00000007, 0x00000001, 0x00000001 },
            Package (0x06) { 0x00000708, 0x0000E1C8, 0x00000064, 0x00000007, 0x00000002, 0x00000002 },
            Package (0x06) { 0x00000320, 0x0000526C, 0x00000064, 0x00000007, 0x00000003, 0x00000003 }
        })
    }

    Scope (\_PR.P002)
    {
        Name (_PSS, Package (0x04)
        {
            Package (0x06) { 0x00000BB8, 0x0001E848, 0x00000064, 0x00000007, 0x00000000, 0x00000000 },
            Package (0x06) { 0x000008FC, 0x00014A14, 0x00000064, 0x00000007, 0x00000001, 0x00000001 },
            Package (0x06) { 0x00000708, 0x0000E1C8, 0x00000064, 0x00000007, 0x00000002, 0x00000002 },
            Package (0x06) { 0x00000320, 0x0000526C, 0x00000064, 0x00000007, 0x00000003, 0x00000003 }
        })
    }

    Scope (\_PR.P003)
    {
        Name (_PSS, Package (0x04)
        {
            Package (0x06) { 0x00000BB8, 0x0001E848, 0x00000064, 0x00000007, 0x00000000, 0x00000000 },
            Package (0x06) { 0x000008FC, 0x00014A14, 0x00000064, 0x00000007, 0x00000001, 0x00000001 },
            Package (0x06) { 0x00000708, 0x0000E1C8, 0x00000064, 0x00000007, 0x00000002, 0x00000002 },
            Package (0x06) { 0x00000320, 0x0000526C, 0x00000064, 0x00000007, 0x00000003, 0x00000003 }
        })
    }
}
