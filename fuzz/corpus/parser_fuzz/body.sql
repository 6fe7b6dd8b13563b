CBODY begin select * from T; end$$
PREC (10, 2); - 5; ((a))+((b)); (((x)))
GO
