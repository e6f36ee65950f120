// keys: 112
const
F1=$70;
LifeFluid=2006;

begin
 //f1
   if iskey(F1) then
        usewith(LifeFluid,playerx,playery,playerz);
//f2
   if iskey(F1+1) then
         say('exura');
end.