/*
 * SSDT of the family-0fh-rev-e machine: the _PSS package of each core.
 * Control words: IRT 3, RVO 2, PLL lock time code 2, MVS 0, VST 5, then VID (bits 10:6) and FID (bits 5:0);
 * status words: VID and FID. Readers take the n-th package for processor n.
 * Compile with -oi: every integer keeps its prefix, as firmware of the time wrote them.
 */
DefinitionBlock ("", "SSDT", 1, "QVRSIM", "TLQNPSS", 0x00000001)
{
    External (\_PR.P000, ProcessorObj)
    External (\_PR.P001, ProcessorObj)

    Scope (\_PR.P000)
    {
        Name (_PSS, Package (0x04)
        {
            Package (0x06) { 0x00000898, 0x00015BA8, 0x00000064, 0x00000007, 0xE0202A0E, 0x0000020E },
            Package (0x06) { 0x000007D0, 0x000124F8, 0x00000064, 0x00000007, 0xE0202A8C, 0x0000028C },
            Package (0x06) { 0x00000708, 0x0000F3C0, 0x00000064, 0x00000007, 0xE0202B0A, 0x0000030A },
            Package (0x06) { 0x000003E8, 0x00006914, 0x00000064, 0x00000007, 0xE0202C82, 0x00000482 }
        })
    }

    Scope (\_PR.P001)
    {
        Name (_PSS, Package (0x04)
        {
            Package (0x06) { 0x00000898, 0x00015BA8, 0x00000064, 0x00000007, 0xE0202A0E, 0x0000020E },
            Package (0x06) { 0x000007D0, 0x000124F8, 0x00000064, 0x00000007, 0xE0202A8C, 0x0000028C },
            Package (0x06) { 0x00000708, 0x0000F3C0, 0x00000064, 0x00000007, 0xE0202B0A, 0x0000030A },
            Package (0x06) { 0x000003E8, 0x00006914, 0x00000064, 0x00000007, 0xE0202C82, 0x00000482 }
        })
    }
}
