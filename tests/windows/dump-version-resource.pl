#!/usr/bin/perl
# Prints a Windows version resource (VS_VERSIONINFO, read raw from stdin) as "key=value"
# lines: the fixed part, every string table with its entries in file order, translations.
use strict;
use warnings;

binmode STDIN;
my $data = do { local $/; <STDIN> };
die "empty version resource\n" unless length $data;

sub align4 { my ($offset) = @_; return ($offset + 3) & ~3; }

sub utf16z
{
    my ($offset) = @_;
    my $text = '';
    while ($offset + 2 <= length $data)
    {
        my $unit = unpack 'v', substr ($data, $offset, 2);
        $offset += 2;
        return ($text, $offset) if $unit == 0;
        $text .= chr $unit;
    }
    die "unterminated key at $offset\n";
}

# One node: length, value length, type, key, then the value and the children, each on a
# 32-bit boundary.
sub node
{
    my ($offset) = @_;
    die "node beyond the end at $offset\n" if $offset + 6 > length $data;
    my ($length, $valueLength, $type) = unpack 'v3', substr ($data, $offset, 6);
    die "bad node length $length at $offset\n" if $length < 6 || $offset + $length > length $data;
    my ($key, $next) = utf16z ($offset + 6);
    my $valueStart = align4 ($next);
    my $valueBytes = $type == 1 ? 2 * $valueLength : $valueLength;
    my $value = substr ($data, $valueStart, $valueBytes);
    my @children;
    my $child = align4 ($valueStart + $valueBytes);
    while ($child < $offset + $length)
    {
        my $n = node ($child);
        push @children, $n;
        $child = align4 ($child + $n->{length});
    }
    return { length => $length, type => $type, key => $key, value => $value, children => \@children };
}

sub text
{
    my ($bytes) = @_;
    my $s = join '', map { chr } unpack 'v*', $bytes;
    $s =~ s/\0\z//;
    $s =~ s/\0/\\0/g;
    return $s;
}

sub version { my ($ms, $ls) = @_; return join '.', $ms >> 16, $ms & 0xFFFF, $ls >> 16, $ls & 0xFFFF; }

my $root = node (0);
print "root=$root->{key}\n";
my @fixed = unpack 'V13', $root->{value};
die "fixed part missing\n" unless @fixed == 13;
printf "fixed.signature=0x%08x\n", $fixed[0];
printf "fixed.file_version=%s\n", version ($fixed[2], $fixed[3]);
printf "fixed.product_version=%s\n", version ($fixed[4], $fixed[5]);
printf "fixed.file_flags_mask=0x%x\n", $fixed[6];
printf "fixed.file_flags=0x%x\n", $fixed[7];
printf "fixed.file_os=0x%x\n", $fixed[8];
printf "fixed.file_type=0x%x\n", $fixed[9];
printf "fixed.file_subtype=0x%x\n", $fixed[10];
printf "fixed.file_date=%s\n", version ($fixed[11], $fixed[12]);

for my $block (@{$root->{children}})
{
    print "block=$block->{key}\n";
    for my $entry (@{$block->{children}})
    {
        if ($block->{key} eq 'StringFileInfo')
        {
            print "string_table=$entry->{key}\n";
            print "string.$_->{key}=", text ($_->{value}), "\n" for @{$entry->{children}};
        }
        else
        {
            my @words = unpack 'v*', $entry->{value};
            my @pairs;
            push @pairs, sprintf ('0x%04x/%d', shift @words, shift @words) while @words >= 2;
            print "var.$entry->{key}=", join (',', @pairs), "\n";
        }
    }
}
